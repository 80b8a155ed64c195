// The plot's pens: the painting's colours gathered by k-means; see plot.h.
#include "painter/plot/plot_parts.h"

// Turns the colours of a plot's points into a small set of pens, and finds the pen nearest a
// colour. The points are first pooled into histogram bins, so the later passes run over the filled
// bins, not over each point. Starting centres are picked among the bin means, then moved
// repeatedly to the weighted mean of the samples nearest them. The same nearest-pen search serves
// the seeding, the iterations and callers outside.
static const int binsPerChannel = 32;      // the colour histogram: 32 x 32 x 32 bins
static const int binShift = 3;             // 256 / binsPerChannel = 8 values a bin
static const int maxIterations = 50;       // Lloyd's iterations, at most

struct ColourBin {
    double sum[3];
    double weight;
};

static double distance_squared(const float a[3], const float b[3])
{
    double d = 0.0;
    for (int c = 0; c < 3; c++) {
        const double e = static_cast<double>(a[c]) - b[c];
        d += e * e;
    }
    return d;
}

int nearest_pen(const PenChoice& pens, const float colour[3])
{
    int best = 0;
    // Pen 0 is read before count is looked at, so pens must hold at least one pen; choose_pens
    // returns none when there are no points.
    double bestDistance = distance_squared(colour, pens.colours[0]);
    for (int p = 1; p < pens.count; p++) {
        const double d = distance_squared(colour, pens.colours[p]);
        // Strictly less, so on a tie the lower pen number wins and the result is repeatable.
        if (d < bestDistance) {
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

// The filled bins as weighted colours: their mean colour and point count.
struct Sample {
    float colour[3];
    double weight;
};

static std::vector<Sample> histogram(const std::vector<PlotPoint>& points)
{
    std::vector<ColourBin> bins(binsPerChannel * binsPerChannel * binsPerChannel, ColourBin{{0, 0, 0}, 0});
    for (const PlotPoint& p : points) {
        // The top five bits of each channel form the index: (200, 100, 50) gives 25, 12, 6, hence
        // (25 * 32 + 12) * 32 + 6 = 25990.
        const int index = ((p.rgb[0] >> binShift) * binsPerChannel + (p.rgb[1] >> binShift)) * binsPerChannel +
                          (p.rgb[2] >> binShift);
        for (int c = 0; c < 3; c++) {
            bins[index].sum[c] += p.rgb[c];
        }
        bins[index].weight += 1.0;
    }
    std::vector<Sample> samples;
    for (const ColourBin& bin : bins) {
        if (bin.weight > 0.0) {
            Sample s;
            for (int c = 0; c < 3; c++) {
                s.colour[c] = static_cast<float>(bin.sum[c] / bin.weight);
            }
            s.weight = bin.weight;
            samples.push_back(s);
        }
    }
    return samples;
}

// The first centre the heaviest sample, each next one the sample whose
// weight times its squared distance to the centres so far is largest;
// fewer than wanted when fewer colours were painted.
static void first_centres(const std::vector<Sample>& samples, int wanted, PenChoice& pens)
{
    size_t heaviest = 0;
    for (size_t i = 1; i < samples.size(); i++) {
        heaviest = samples[i].weight > samples[heaviest].weight ? i : heaviest;
    }
    for (int c = 0; c < 3; c++) {
        pens.colours[0][c] = samples[heaviest].colour[c];
    }
    pens.count = 1;
    while (pens.count < wanted) {
        size_t farthest = 0;
        double farthestScore = 0.0;
        for (size_t i = 0; i < samples.size(); i++) {
            const int p = nearest_pen(pens, samples[i].colour);
            // A sample already chosen scores zero. Weight 50 at distance 10 scores 5000 and loses
            // to weight 1 at distance 100, which scores 10000.
            const double score = samples[i].weight * distance_squared(samples[i].colour, pens.colours[p]);
            if (score > farthestScore) {
                farthest = i;
                farthestScore = score;
            }
        }
        // Every sample coincides with a centre, so another pen would only repeat a colour.
        if (farthestScore <= 0.0) {
            return;
        }
        for (int c = 0; c < 3; c++) {
            pens.colours[pens.count][c] = samples[farthest].colour[c];
        }
        pens.count++;
    }
}

PenChoice choose_pens(const std::vector<PlotPoint>& points, int wanted)
{
    PenChoice pens;
    pens.count = 0;
    const std::vector<Sample> samples = histogram(points);
    if (samples.empty()) {
        return pens;
    }
    // The cap keeps the centres within the colours array; a wanted below 1 still yields one pen.
    first_centres(samples, wanted < maxPlotPens ? wanted : maxPlotPens, pens);
    for (int iteration = 0; iteration < maxIterations; iteration++) {
        double sums[maxPlotPens][3] = {};
        double weights[maxPlotPens] = {};
        for (const Sample& s : samples) {
            const int p = nearest_pen(pens, s.colour);
            for (int c = 0; c < 3; c++) {
                // Weighting by points makes the mean that of the points, not the bins: three
                // points at 10 and one at 50 give 20.
                sums[p][c] += s.colour[c] * s.weight;
            }
            weights[p] += s.weight;
        }
        bool moved = false;
        for (int p = 0; p < pens.count; p++) {
            // A pen no sample chose keeps its colour, which also avoids dividing by zero.
            if (weights[p] <= 0.0) {
                continue;
            }
            for (int c = 0; c < 3; c++) {
                const float mean = static_cast<float>(sums[p][c] / weights[p]);
                // Compared before the overwrite below; exact equality is reachable because
                // unchanged assignments repeat the same sums.
                moved = moved || mean != pens.colours[p][c];
                pens.colours[p][c] = mean;
            }
        }
        if (!moved) {
            break;
        }
    }
    return pens;
}
