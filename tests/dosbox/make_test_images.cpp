// make_test_images: writes the small PNGs the compare_screens cases use, into DIR.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Pixel = unsigned; // 0xRRGGBB

// A test card: colour depends on the cell so that every pixel counts.
Pixel card(int x, int y) {
    return static_cast<Pixel>(((x * 37) & 255) << 16 | ((y * 91) & 255) << 8 | ((x ^ y) & 255));
}

bool write(const std::string& path, int w, int h, auto colour) {
    std::vector<unsigned char> rgb;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Pixel p = colour(x, y);
            rgb.push_back(static_cast<unsigned char>(p >> 16));
            rgb.push_back(static_cast<unsigned char>(p >> 8));
            rgb.push_back(static_cast<unsigned char>(p));
        }
    return stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3) != 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_test_images DIR\n");
        return 2;
    }
    std::string d = std::string(argv[1]) + "/";
    bool ok = true;
    // The reference: 32x20.
    ok &= write(d + "base.png", 32, 20, card);
    ok &= write(d + "same.png", 32, 20, card);
    // Doubled both ways, and doubled lines only.
    ok &= write(d + "double.png", 64, 40, [](int x, int y) { return card(x / 2, y / 2); });
    ok &= write(d + "double_lines.png", 32, 40, [](int x, int y) { return card(x, y / 2); });
    // Doubled, with one pixel of one block wrong (the block's other three are right).
    ok &= write(d + "double_one_off.png", 64, 40, [](int x, int y) {
        return x == 13 && y == 7 ? card(x / 2, y / 2) ^ 1 : card(x / 2, y / 2);
    });
    // One pixel wrong, and a channel off by 3 everywhere.
    ok &= write(d + "one_off.png", 32, 20,
                [](int x, int y) { return x == 31 && y == 19 ? 0 : card(x, y); });
    ok &= write(d + "near.png", 32, 20, [](int x, int y) {
        Pixel p = card(x, y);
        return (p & 0xff) >= 3 ? p - 3 : p + 3;
    });
    // Not a whole multiple.
    ok &= write(d + "odd.png", 48, 20, card);
    // 9-pixel text cells against 8-pixel ones: the ninth column is noise.
    ok &= write(d + "cells9.png", 36, 16,
                [](int x, int y) { return x % 9 == 8 ? 0xffffff : card(x / 9 * 8 + x % 9, y); });
    ok &= write(d + "cells8.png", 32, 16, card);
    ok &=
        write(d + "cells8_doubled_lines.png", 32, 32, [](int x, int y) { return card(x, y / 2); });
    ok &= write(d + "cells8_wrong.png", 32, 16,
                [](int x, int y) { return x == 7 && y == 3 ? 0 : card(x, y); });
    // What --diff should make of base against one_off: base dimmed to a third of its grey,
    // the one differing pixel red.
    ok &= write(d + "expected_diff.png", 32, 20, [](int x, int y) -> Pixel {
        if (x == 31 && y == 19) return 0xff0000;
        Pixel p = card(x, y);
        Pixel grey = (((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255)) / 3 / 3;
        return grey << 16 | grey << 8 | grey;
    });
    // Not a PNG at all.
    if (FILE* f = std::fopen((d + "garbage.png").c_str(), "wb")) {
        std::fputs("not a picture\n", f);
        std::fclose(f);
    } else {
        ok = false;
    }
    return ok ? 0 : 1;
}
