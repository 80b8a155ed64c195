// The bytes of an uncompressed NanoVDB file holding grids, laid out as
// nanovdb::io::writeGrids lays them (one segment: its header, each grid's
// metadata, each grid's bytes), which cannot write into a string stream.
// For model_grids.cpp and volume_convert.cpp only: the two files that hold
// NanoVDB's objects.
#ifndef PAINTER_MODEL_NANOVDB_FILE_H
#define PAINTER_MODEL_NANOVDB_FILE_H

#include <nanovdb/util/GridHandle.h>
#include <nanovdb/util/HostBuffer.h>
#include <nanovdb/util/IO.h>

#include <sstream>
#include <string>
#include <vector>

inline std::string nanovdb_file_bytes(
    const std::vector<const nanovdb::GridHandle<nanovdb::HostBuffer>*>& handles)
{
    nanovdb::io::Segment segment(nanovdb::io::Codec::NONE);
    for (const auto* h : handles) {
        segment.add(*h);
    }
    for (size_t i = 0; i < handles.size(); i++) {
        segment.meta[i].fileSize = handles[i]->size();
    }
    std::ostringstream out;
    segment.write(out);
    for (const auto* h : handles) {
        out.write(reinterpret_cast<const char*>(h->data()), static_cast<std::streamsize>(h->size()));
    }
    return out.str();
}

#endif
