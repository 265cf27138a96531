// compare_screens: compares a screenshot pixel for pixel with one or more others.
//
//   compare_screens A.png B.png [B2.png ...] [--diff=OUT.png] [--ignore=X,Y,W,H ...]
//                   [--tolerance=N] [--lit] [--cells=COLSxROWS]
//
// The two pictures may differ in size by a whole factor per axis (DOSBox doubles the
// lines of 200-line modes, the virtual PC does not): each pixel of the smaller one then
// stands for a block of the larger one, and every pixel of that block must have its
// colour. With several candidates B, A must equal one of them (a text screen is caught
// in one of its blink and cursor phases). --ignore leaves out a rectangle, given in A's
// pixels (a cursor cell, say). A text screen of 9-pixel character cells and one of
// 8-pixel cells (720 and 640 wide: DOSBox draws 8-pixel cells on some adapters) compare
// with the ninth column of every cell left out. --tolerance=N lets each colour channel differ by up
// to N (DOSBox's vgaonly machine turns the DAC's 6-bit levels into 8 bits its own way).
// --cells compares text screens cell by cell (the colours in each cell), with --ignore in
// cells. --lit compares only which pixels are lit (DOSBox shows Hercules graphics in grey, the
// virtual PC in white).
// Coordinates in the summary are in the finer grid of the two.
//
// Exit status: 0 equal; 1 different, with a one-line summary (the closest candidate);
// 2 an unreadable picture, a bad option, or sizes that are not whole multiples.
// --diff writes the closest candidate's differences: A dimmed, differing pixels red.

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Image {
    std::string path;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    unsigned pixel(int x, int y) const {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return (unsigned{p[0]} << 16) | (unsigned{p[1]} << 8) | p[2];
    }
};

struct Rect {
    int x, y, w, h;
};

std::optional<Image> load(const std::string& path) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (!data) {
        std::fprintf(stderr, "compare_screens: cannot read %s: %s\n", path.c_str(),
                     stbi_failure_reason());
        return std::nullopt;
    }
    Image image{path, w, h,
                std::vector<unsigned char>(data, data + static_cast<size_t>(w) * h * 3)};
    stbi_image_free(data);
    return image;
}

// Leaves out the ninth pixel column of every 9-pixel character cell.
Image drop_ninth_columns(const Image& image) {
    Image out{image.path, image.width / 9 * 8, image.height, {}};
    out.rgb.reserve(static_cast<size_t>(out.width) * out.height * 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width / 9 * 9; ++x)
            if (x % 9 != 8) {
                const unsigned char* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
                out.rgb.insert(out.rgb.end(), p, p + 3);
            }
    return out;
}

// Every pixel that is not black becomes white: only lit against dark is compared.
Image lit_or_dark(Image image) {
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        unsigned char v = (image.rgb[i] | image.rgb[i + 1] | image.rgb[i + 2]) ? 255 : 0;
        image.rgb[i] = image.rgb[i + 1] = image.rgb[i + 2] = v;
    }
    return image;
}

// A text screen as COLS x ROWS character cells, each cell's own size: a cell becomes one
// pixel whose value stands for the set of colours in it. Glyph shapes drop out (two
// machines' fonts differ); what each cell holds, ink or none and in which colours, stays.
Image cell_colours(const Image& image, int cols, int rows) {
    Image out{image.path, cols, rows, {}};
    int cw = image.width / cols, ch = image.height / rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            std::set<unsigned> colours;
            for (int y = r * ch; y < (r + 1) * ch; ++y)
                for (int x = c * cw; x < (c + 1) * cw; ++x)
                    colours.insert(image.pixel(x, y));
            uint32_t hash = 2166136261u; // FNV-1a over the sorted colours
            for (unsigned colour : colours)
                hash = (hash ^ colour) * 16777619u;
            out.rgb.push_back(static_cast<unsigned char>(hash >> 16));
            out.rgb.push_back(static_cast<unsigned char>(hash >> 8));
            out.rgb.push_back(static_cast<unsigned char>(hash));
        }
    return out;
}

// Widths of 9-pixel and 8-pixel cells for the same number of columns.
bool nine_to_eight(int wide, int narrow) {
    return wide % 9 == 0 && wide / 9 * 8 == narrow;
}

// One size divides the other, per axis.
bool multiples(int a, int b) {
    return a > 0 && b > 0 && (a % b == 0 || b % a == 0);
}

struct Difference {
    int width = 0; // the finer of the two grids
    int height = 0;
    long count = 0; // differing pixels of that grid
    std::vector<bool> differs;
    struct Sample {
        int x, y;
        unsigned a, b;
    };
    std::vector<Sample> first;
};

bool close(unsigned pa, unsigned pb, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        int ca = static_cast<int>((pa >> shift) & 255), cb = static_cast<int>((pb >> shift) & 255);
        if (ca - cb > tolerance || cb - ca > tolerance) return false;
    }
    return true;
}

Difference compare(const Image& a, const Image& b, const std::vector<Rect>& ignore, int tolerance) {
    Difference d;
    d.width = std::max(a.width, b.width);
    d.height = std::max(a.height, b.height);
    d.differs.assign(static_cast<size_t>(d.width) * d.height, false);
    // The ignored rectangles, in the fine grid.
    std::vector<bool> masked(d.differs.size(), false);
    for (const Rect& r : ignore) {
        int x0 = r.x * d.width / a.width, x1 = (r.x + r.w) * d.width / a.width;
        int y0 = r.y * d.height / a.height, y1 = (r.y + r.h) * d.height / a.height;
        for (int y = std::max(0, y0); y < std::min(d.height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(d.width, x1); ++x)
                masked[static_cast<size_t>(y) * d.width + x] = true;
    }
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            size_t i = static_cast<size_t>(y) * d.width + x;
            if (masked[i]) continue;
            unsigned pa = a.pixel(x * a.width / d.width, y * a.height / d.height);
            unsigned pb = b.pixel(x * b.width / d.width, y * b.height / d.height);
            if (pa != pb && !close(pa, pb, tolerance)) {
                d.differs[i] = true;
                if (d.first.size() < 4) d.first.push_back({x, y, pa, pb});
                ++d.count;
            }
        }
    }
    return d;
}

bool write_diff(const std::string& path, const Image& a, const Difference& d) {
    std::vector<unsigned char> out(static_cast<size_t>(d.width) * d.height * 3);
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            size_t i = static_cast<size_t>(y) * d.width + x;
            unsigned char* o = &out[i * 3];
            if (d.differs[i]) {
                o[0] = 255, o[1] = 0, o[2] = 0;
            } else {
                unsigned p = a.pixel(x * a.width / d.width, y * a.height / d.height);
                unsigned grey = (((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255)) / 3;
                o[0] = o[1] = o[2] = static_cast<unsigned char>(grey / 3);
            }
        }
    }
    return stbi_write_png(path.c_str(), d.width, d.height, 3, out.data(), d.width * 3) != 0;
}

std::optional<Rect> parse_rect(std::string_view text) {
    Rect r{};
    int* fields[] = {&r.x, &r.y, &r.w, &r.h};
    for (size_t k = 0; k < 4; ++k) {
        size_t end = k < 3 ? text.find(',') : text.size();
        if (end == std::string_view::npos || end == 0 || end > 6) return std::nullopt;
        int value = 0;
        for (char c : text.substr(0, end)) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        *fields[k] = value;
        text.remove_prefix(k < 3 ? end + 1 : end);
    }
    if (r.w == 0 || r.h == 0) return std::nullopt;
    return r;
}

int usage() {
    std::fprintf(stderr, "usage: compare_screens A.png B.png [B2.png ...] [--diff=OUT.png] "
                         "[--ignore=X,Y,W,H ...] [--tolerance=N] [--lit] [--cells=COLSxROWS]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    std::string diff_path;
    std::vector<Rect> ignore;
    int tolerance = 0;
    bool lit_only = false;
    int cell_cols = 0, cell_rows = 0;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.starts_with("--diff=")) {
            diff_path = arg.substr(7);
            if (diff_path.empty()) return usage();
        } else if (arg.starts_with("--ignore=")) {
            auto r = parse_rect(arg.substr(9));
            if (!r) {
                std::fprintf(stderr, "compare_screens: bad %s (want X,Y,W,H)\n", argv[i]);
                return 2;
            }
            ignore.push_back(*r);
        } else if (arg.starts_with("--tolerance=")) {
            std::string_view v = arg.substr(12);
            if (v.empty() || v.size() > 3 ||
                v.find_first_not_of("0123456789") != std::string_view::npos)
                return usage();
            tolerance = std::atoi(std::string(v).c_str());
            if (tolerance > 255) return usage();
        } else if (arg.starts_with("--cells=")) {
            if (std::sscanf(argv[i] + 8, "%dx%d", &cell_cols, &cell_rows) != 2 || cell_cols <= 0 ||
                cell_rows <= 0)
                return usage();
        } else if (arg == "--lit") {
            lit_only = true;
        } else if (arg.starts_with("--")) {
            std::fprintf(stderr, "compare_screens: unknown option %s\n", argv[i]);
            return usage();
        } else {
            files.emplace_back(arg);
        }
    }
    if (files.size() < 2) return usage();

    std::vector<Image> images;
    for (const std::string& f : files) {
        auto image = load(f);
        if (!image) return 2;
        if (cell_cols && (image->width < cell_cols || image->height < cell_rows)) return usage();
        images.push_back(cell_cols  ? cell_colours(*image, cell_cols, cell_rows)
                         : lit_only ? lit_or_dark(std::move(*image))
                                    : std::move(*image));
    }
    // The ignored rectangles are in A's pixels as given; A may lose its ninth columns
    // against one candidate and not another, so each candidate gets its own copy of A.
    std::vector<Image> as(images.size(), images[0]);
    std::vector<bool> dropped(images.size(), false);
    for (size_t k = 1; k < images.size(); ++k) {
        Image& a = as[k];
        Image& b = images[k];
        if (nine_to_eight(a.width, b.width) || nine_to_eight(a.width, 2 * b.width)) {
            a = drop_ninth_columns(a);
            dropped[k] = true;
        } else if (nine_to_eight(b.width, a.width) || nine_to_eight(b.width, 2 * a.width)) {
            b = drop_ninth_columns(b);
            dropped[k] = true;
        }
        if (!multiples(a.width, b.width) || !multiples(a.height, b.height)) {
            std::fprintf(stderr, "compare_screens: %s is %dx%d, %s is %dx%d: not whole multiples\n",
                         a.path.c_str(), a.width, a.height, b.path.c_str(), b.width, b.height);
            return 2;
        }
    }

    std::optional<Difference> best;
    size_t best_index = 0;
    for (size_t k = 1; k < images.size(); ++k) {
        std::vector<Rect> rects = ignore;
        if (as[k].width != images[0].width)
            for (Rect& r : rects)
                r.x = r.x * 8 / 9, r.w = (r.w * 8 + 8) / 9;
        Difference d = compare(as[k], images[k], rects, tolerance);
        if (d.count == 0) return 0;
        if (!best || d.count < best->count) best = std::move(d), best_index = k;
    }

    const Image& a = as[best_index];
    const Image& b = images[best_index];
    std::string summary;
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "%s (%dx%d) and %s (%dx%d) differ in %ld of %ld pixels:", a.path.c_str(), a.width,
                  a.height, b.path.c_str(), b.width, b.height, best->count,
                  static_cast<long>(best->width) * best->height);
    summary = buf;
    for (const auto& s : best->first) {
        std::snprintf(buf, sizeof buf, " (%d,%d) %06x/%06x", s.x, s.y, s.a, s.b);
        summary += buf;
    }
    if (best->count > static_cast<long>(best->first.size())) summary += " ...";
    if (dropped[best_index]) summary += " (ninth cell columns left out)";
    if (images.size() > 2) summary += " (the closest of " + std::to_string(images.size() - 1) + ")";
    std::printf("%s\n", summary.c_str());
    if (!diff_path.empty() && !write_diff(diff_path, a, *best)) {
        std::fprintf(stderr, "compare_screens: cannot write %s\n", diff_path.c_str());
        return 2;
    }
    return 1;
}
