// The fuzz targets under a seeded random mutator, for every compiler: each
// committed corpus input as it is, then a fixed number of mutants of the
// corpus (bit flips, changed, inserted and deleted bytes, repeated ranges,
// dictionary words, splices of two inputs). The same functions and checks as
// the libFuzzer programs, without coverage guidance; the sequence is the
// same on every run. VP_MUTATION_ROUNDS sets the mutants per target.
//
// A broken property names the target and the mutant, and leaves the input
// in the test's working directory as mutation-failure-<target>-<round>, to
// be added to the corpus once fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/image_file.h"
#include "painter/session/recipe.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tests/support/files.h"

namespace {

typedef std::vector<unsigned char> Bytes;

const size_t maxMutantBytes = 8192;  // a mutant never grows past this
const int maxStepsPerMutant = 4;
const int differentialRounds = 2000; // mutants also read back from a file

struct TargetCase {
    const char* name;  // corpus/<name>/ and <name>.dict
    FuzzFunction run;
    unsigned int seed;
    int rounds;        // mutants, unless VP_MUTATION_ROUNDS says
};

const TargetCase targets[] = {
    {"recipe", fuzz_recipe_text, 1, 50000},
    {"png_text", fuzz_png_text, 2, 50000},
    {"render_options", fuzz_render_options, 4, 10000},  // two CLI11 parses each
    {"scene_file", fuzz_scene_file, 5, 10000},  // formulas compile a parser a lane
    {"curve", fuzz_curve, 6, 3000},  // a parser a lane, and a trajectory of 2000 points
    {"model_grids", fuzz_model_grids, 7, 20000},
};

std::string fuzz_dir()
{
    return VP_FUZZ_DIR;
}

// The corpus files of one target, in name order.
std::vector<Bytes> load_corpus(const char* name, std::vector<std::string>* names = nullptr)
{
    const std::string dir = fuzz_dir() + "/corpus/" + name;
    EXPECT_NE(dir_listing(dir), "(unreadable)") << dir;
    std::vector<std::string> files;
    for (const std::string& f : dir_entries(dir)) {
        if (f[0] != '.') {
            files.push_back(f);
        }
    }
    std::vector<Bytes> inputs;
    for (const std::string& f : files) {
        Bytes b;
        EXPECT_TRUE(read_file_into(dir + "/" + f, b)) << f;
        inputs.push_back(b);
    }
    if (names != nullptr) {
        *names = files;
    }
    return inputs;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The quoted words of a libFuzzer dictionary: \\, \" and \xAB escapes.
std::vector<Bytes> load_dictionary(const char* name)
{
    Bytes text;
    EXPECT_TRUE(read_file_into(fuzz_dir() + "/" + name + ".dict", text)) << name;
    std::vector<Bytes> words;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = i;
        while (end < text.size() && text[end] != '\n') {
            end++;
        }
        size_t q = i;
        while (q < end && text[q] != '"' && text[q] != '#') {
            q++;
        }
        if (q < end && text[q] == '"') {
            Bytes word;
            for (size_t k = q + 1; k < end && text[k] != '"'; k++) {
                if (text[k] == '\\' && k + 1 < end && text[k + 1] == 'x' && k + 3 < end) {
                    word.push_back(static_cast<unsigned char>(hex_digit(text[k + 2]) * 16 +
                                                              hex_digit(text[k + 3])));
                    k += 3;
                } else if (text[k] == '\\' && k + 1 < end) {
                    word.push_back(text[++k]);
                } else {
                    word.push_back(text[k]);
                }
            }
            words.push_back(word);
        }
        i = end + 1;
    }
    return words;
}

size_t pick(std::mt19937& rng, size_t n)
{
    return n == 0 ? 0 : rng() % n;
}

void mutate_once(Bytes& b, const std::vector<Bytes>& corpus, const std::vector<Bytes>& words,
                 std::mt19937& rng)
{
    const size_t at = pick(rng, b.size() + 1);
    const size_t span = 1 + pick(rng, 16);
    switch (rng() % 8) {
    case 0:  // flip a bit
        if (!b.empty()) {
            b[pick(rng, b.size())] ^= static_cast<unsigned char>(1u << (rng() % 8));
        }
        break;
    case 1:  // set a byte
        if (!b.empty()) {
            b[pick(rng, b.size())] = static_cast<unsigned char>(rng());
        }
        break;
    case 2:  // insert a byte
        b.insert(b.begin() + at, static_cast<unsigned char>(rng()));
        break;
    case 3:  // delete a range
        b.erase(b.begin() + at, b.begin() + std::min(b.size(), at + span));
        break;
    case 4: {  // repeat a range
        const Bytes piece(b.begin() + at, b.begin() + std::min(b.size(), at + span));
        b.insert(b.begin() + at, piece.begin(), piece.end());
        break;
    }
    case 5:  // insert a word
        if (!words.empty()) {
            const Bytes& w = words[pick(rng, words.size())];
            b.insert(b.begin() + at, w.begin(), w.end());
        }
        break;
    case 6:  // write a word over the bytes
        if (!words.empty()) {
            const Bytes& w = words[pick(rng, words.size())];
            for (size_t k = 0; k < w.size() && at + k < b.size(); k++) {
                b[at + k] = w[k];
            }
        }
        break;
    default: {  // this input's beginning, another's end
        const Bytes& other = corpus[pick(rng, corpus.size())];
        const size_t from = pick(rng, other.size() + 1);
        b.resize(at);
        b.insert(b.end(), other.begin() + from, other.end());
        break;
    }
    }
    if (b.size() > maxMutantBytes) {
        b.resize(maxMutantBytes);
    }
}

Bytes make_mutant(const std::vector<Bytes>& corpus, const std::vector<Bytes>& words,
                  std::mt19937& rng)
{
    Bytes b = corpus[pick(rng, corpus.size())];
    const int steps = 1 + static_cast<int>(pick(rng, maxStepsPerMutant));
    for (int s = 0; s < steps; s++) {
        mutate_once(b, corpus, words, rng);
    }
    return b;
}

int rounds(const TargetCase& t)
{
    const char* env = getenv("VP_MUTATION_ROUNDS");
    return env != nullptr ? atoi(env) : t.rounds;
}

// Runs the target; on a broken property keeps the input and says why.
bool run_target(const TargetCase& t, const Bytes& input, const std::string& label)
{
    char why[1024] = "";
    if (t.run(input.data(), input.size(), why, sizeof why)) {
        return true;
    }
    const std::string keep = std::string("mutation-failure-") + t.name + "-" + label;
    write_bytes(keep, input);
    ADD_FAILURE() << t.name << " " << label << ": " << why << " (input kept in " << keep << ")";
    return false;
}

TEST(FuzzCorpus, EveryCommittedInputKeepsItsProperties)
{
    for (const TargetCase& t : targets) {
        std::vector<std::string> names;
        const std::vector<Bytes> corpus = load_corpus(t.name, &names);
        EXPECT_GE(corpus.size(), 4u) << t.name;
        for (size_t i = 0; i < corpus.size(); i++) {
            run_target(t, corpus[i], names[i]);
        }
    }
}

TEST(FuzzMutation, SeededMutantsKeepTheirProperties)
{
    for (const TargetCase& t : targets) {
        const int n = rounds(t);
        const std::vector<Bytes> corpus = load_corpus(t.name);
        ASSERT_FALSE(corpus.empty()) << t.name;
        const std::vector<Bytes> words = load_dictionary(t.name);
        std::mt19937 rng(t.seed);
        int failures = 0;
        for (int r = 0; r < n && failures < 5; r++) {
            failures += !run_target(t, make_mutant(corpus, words, rng), std::to_string(r));
        }
    }
}

// The file reader and the memory reader of PNG text are one decoder over two
// sources: the same answer, reason and text for every input.
TEST(FuzzMutation, PngTextFromAFileMatchesTheMemoryReader)
{
    const std::vector<Bytes> corpus = load_corpus("png_text");
    ASSERT_FALSE(corpus.empty());
    const std::vector<Bytes> words = load_dictionary("png_text");
    const std::string dir = make_temp_dir("vp_png_differential");
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/input.png";
    static char fromFile[maxRecipeText + 1];
    static char fromMemory[maxRecipeText + 1];
    std::mt19937 rng(3);
    for (int r = 0; r < differentialRounds; r++) {
        Bytes input = r < static_cast<int>(corpus.size()) ? corpus[r]
                                                          : make_mutant(corpus, words, rng);
        if (r % 2 == 1) {
            repair_png_checksums(input.data(), input.size());
        }
        ASSERT_TRUE(write_bytes(path, input));
        FileError fileError;
        FileError memoryError;
        const bool a =
            read_png_text(path.c_str(), recipeTextKey, fromFile, sizeof fromFile, &fileError);
        const bool b = read_png_text_memory(input.data(), input.size(), recipeTextKey, fromMemory,
                                            sizeof fromMemory, &memoryError);
        ASSERT_EQ(a, b) << r;
        if (a) {
            ASSERT_STREQ(fromFile, fromMemory) << r;
        } else {
            ASSERT_STREQ(fileError.reason, memoryError.reason) << r;
        }
    }
    remove_dir(dir);
}

}  // namespace
