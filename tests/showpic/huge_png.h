// A PNG of 9999 x 9999 16-bit RGBA pixels in 0.8 MB (800 MB of pixel data, all zero): what
// mkshowpic's memory test and its benchmark convert.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace showpic::testing {

namespace hugepng {

using Bytes = std::vector<uint8_t>;

inline void put32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (24 - 8 * i)));
}

inline void chunk(Bytes& png, const char* type, const Bytes& data) {
    put32(png, uint32_t(data.size()));
    std::size_t from = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(png, uint32_t(crc32(0, png.data() + from, uInt(png.size() - from))));
}

// Raw deflate of `count` zero bytes, ended or flushed to stand alone; empty if zlib fails.
inline Bytes deflatedZeros(std::size_t count, bool last) {
    Bytes zeros(count, 0), out(count / 100 + 64);
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    z.next_in = zeros.data();
    z.avail_in = uInt(count);
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
    out.erase(out.begin() + (z.next_out - out.data()), out.end());
    deflateEnd(&z);
    return out;
}

// A zlib stream of `count` zero bytes: a megabyte's block, repeated, and the rest.
inline Bytes zlibZeros(uint64_t count) {
    constexpr std::size_t mb = 1 << 20;
    const Bytes block = deflatedZeros(mb, false), tail = deflatedZeros(count % mb, true);
    Bytes zeros(mb, 0), out = {0x78, 0xDA};
    uLong adler = adler32(0, nullptr, 0);
    const uLong oneAdler = adler32(adler, zeros.data(), uInt(mb));
    for (uint64_t i = 0; i < count / mb; ++i) {
        out.insert(out.end(), block.begin(), block.end());
        adler = adler32_combine(adler, oneAdler, mb);
    }
    out.insert(out.end(), tail.begin(), tail.end());
    adler = adler32_combine(adler, adler32(adler32(0, nullptr, 0), zeros.data(), uInt(count % mb)),
                            z_off_t(count % mb));
    put32(out, uint32_t(adler));
    return out;
}

} // namespace hugepng

// 9999 x 9999 transparent pixels, 16 bits each of R, G, B and A.
inline std::vector<uint8_t> hugePng() {
    using namespace hugepng;
    constexpr uint32_t side = 9999;
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, header;
    put32(header, side);
    put32(header, side);
    header.insert(header.end(), {16, 6, 0, 0, 0});
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlibZeros(uint64_t(side) * (1 + uint64_t(side) * 8)));
    chunk(png, "IEND", {});
    return png;
}

} // namespace showpic::testing
