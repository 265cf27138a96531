#include "tools/mkshowpic/extract.h"

#include "picture/native_picture.h"
#include "platform/files/whole_file.h"
#include "platform/frontend/png_file.h"
#include "platform/text/shown_name.h"
#include "tools/mkshowpic/mkshowpic.h"

#include <cstdio>

namespace mkshowpic {

std::optional<vpc::RgbImage> pictureImage(std::span<const uint8_t> pictureFile,
                                          std::string& error) {
    std::optional<picture::PictureFile> file = picture::readPictureFile(pictureFile, error);
    if (!file) return std::nullopt;
    std::optional<picture::Pixels> pixels =
        picture::decodePixelLines(file->header, file->pixelLines, error);
    if (!pixels) return std::nullopt;
    vpc::RgbImage image{pixels->width, pixels->height, {}};
    image.rgb.reserve(pixels->colours.size() * 3);
    bool oneBit = file->header.bitsPerPixel == 1;
    for (uint8_t c : pixels->colours) {
        if (oneBit) {
            image.rgb.insert(image.rgb.end(), 3, uint8_t(c ? 255 : 0));
            continue;
        }
        const uint8_t* entry = file->palette.data() + std::size_t(c) * 3;
        image.rgb.insert(image.rgb.end(), entry, entry + 3);
    }
    return image;
}

int extractPicture(const std::string& picturePath, const std::string& pngPath) {
    std::string error;
    std::optional<std::vector<uint8_t>> bytes;
    if (picture::carriesPicture(picturePath)) {
        bytes = picture::readCarriedPicture(picturePath, error);
        if (!bytes) return fail(badImageExit, vpc::shownName(picturePath) + ": " + error);
    } else {
        bool tooLarge = false;
        bytes = vpc::readFileUpTo(picturePath, picture::largestPictureFile, error, tooLarge);
        if (tooLarge)
            return fail(badImageExit, vpc::shownName(picturePath) + ": not a picture file (" +
                                          error +
                                          "; a picture's load image fits in conventional memory)");
        if (!bytes) return fail(noInputExit, error);
    }
    std::optional<vpc::RgbImage> image = pictureImage(*bytes, error);
    if (!image)
        return fail(badImageExit,
                    vpc::shownName(picturePath) + ": not a picture file (" + error + ")");
    if (!vpc::writePng(pngPath, *image, error)) return fail(cannotCreateExit, error);
    return 0;
}

} // namespace mkshowpic
