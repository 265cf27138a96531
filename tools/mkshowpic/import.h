// The image import's own steps, shared by the decoder's process (decoder_main.cpp), which
// runs them confined, and the fuzz target, which runs them in its own process.
#pragma once

#include "tools/mkshowpic/mkshowpic.h"
#include "tools/mkshowpic/sniff.h"

#include <vips/vips.h>

namespace mkshowpic {

// The image decoded whole into memory as `decodeImage` says: 8-bit RGB, upright, its rows
// one after another (VIPS_IMAGE_ADDR); nullptr with the reason.
VipsImage* decodeToRgb(std::span<const uint8_t> bytes, const MakeOptions& options,
                       std::string& error);

// The memory decoding may take (the decoder's limit): a HEIF or AVIF image that cannot be
// decoded within it is refused saying so. 0, the default, for none known.
void limitDecodingMemory(uint64_t bytes);

// startImageLibrary for a process that reads images of one format only: libvips' modules
// are left out but the one that reads it.
void startImageLibraryFor(ImageFormat format);

// `decodeImage` in this process: no process of its own, no confinement.
std::optional<RgbaImage> decodeImageHere(std::span<const uint8_t> bytes, const MakeOptions& options,
                                         std::string& error);

// Loads what the format's decoder would load on its way (ImageMagick's coder, its policy and
// its messages, SDL_image, librsvg's fonts and image loaders), by decoding small pictures
// of that format, so that decoding the image itself opens no file.
void prepareToDecode(ImageFormat format);

} // namespace mkshowpic
