#include "tools/mkshowpic/mkshowpic.h"

#include "tools/mkshowpic/batch.h"
#include "tools/mkshowpic/extract.h"
#include "tools/mkshowpic/fit.h"
#include "tools/mkshowpic/preview.h"
#include "tools/picture_file/file_io.h"
#include "tools/picture_file/native_picture.h"
#include "tools/picture_file/viewer_area.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

#ifndef VPC_VERSION
#error "VPC_VERSION must give the project's version"
#endif

namespace mkshowpic {

namespace {

constexpr int maxSide = 32767; // width and height are signed 16-bit fields

const char usage[] =
    "usage: mkshowpic [--target=NAME] [--fit=contain|cover|none] [--aspect=square]\n"
    "                 [--dither[=none|fs|ordered|atkinson]] [--dither-strength=0..1]\n"
    "                 [--bits=1|2|3|4|8] [--encoding=raw|rle|auto] [--background=#RRGGBB]\n"
    "                 [--preview=FILE.png] -o OUT.EXE [--] IMAGE\n"
    "       mkshowpic [options] -o DIR/ [--] IMAGE...\n"
    "       mkshowpic --native [--viewer=SHOWPIC] [options] -o OUT [--] IMAGE\n"
    "       mkshowpic --extract=FILE.png [--] PICTURE.EXE\n"
    "       mkshowpic -h | --help | --version\n"
    "\n"
    "Makes a self-displaying picture from a JPEG, PNG, WebP, GIF, TIFF, HEIF, AVIF, BMP, PCX,\n"
    "TGA, IFF ILBM or PBM, netpbm or SVG image (an SVG drawn at the size it is fitted to),\n"
    "turned upright as its EXIF orientation says and converted to sRGB.\n"
    "  --target=NAME      the screen: vesa (640x480, 256 colours; the default), vga (320x200,\n"
    "                     256 colours), vga16 (640x480, 16 colours), ega (640x350, 16 of the\n"
    "                     EGA's 64 colours), cga (640x200, 2 colours), hercules (720x348, 2)\n"
    "  --fit=HOW          contain (default: the whole image, centred, black borders), cover\n"
    "                     (the screen filled, the middle kept), none (the pixels 1:1)\n"
    "  --aspect=square    the image is made for the target's pixels (no 4:3 correction)\n"
    "  --dither=HOW       none, fs (Floyd-Steinberg), ordered or atkinson (default: the\n"
    "                     target's best; --dither alone is fs)\n"
    "  --dither-strength=S\n"
    "                     0 to 1 (default 1)\n"
    "  --bits=N           bits per pixel: 1 (lit or dark), 2, 3 or 4 (planar), 8; alone, without\n"
    "                     --target, the image is kept 1:1 with any 2^N colours\n"
    "  --encoding=E       how the lines are stored: raw, rle (run-length coded) or auto\n"
    "                     (the default: whichever of the two is smaller)\n"
    "  --rle              the same as --encoding=rle\n"
    "  --background=#RRGGBB  the colour under transparent pixels (default #000000, black)\n"
    "  -o, --output=FILE  the picture to write (replaced only once it is complete)\n"
    "  -o DIR/            several images: NAME.EXE for each in the directory DIR, an 8.3\n"
    "                     name made from the image's (NAME~1.EXE ... where two are alike),\n"
    "                     made on every processor; a bad image is said and the rest made\n"
    "  --preview=FILE.png\n"
    "                     also write what the picture's screen will show: the viewer run on\n"
    "                     a virtual PC with the adapter the picture is made for\n"
    "  --extract=FILE.png\n"
    "                     write the pixels of PICTURE.EXE (any picture of this layout, or a\n"
    "                     native picture) out as a PNG; nothing else is made\n"
    "  --native           write a Linux program that shows the picture (a copy of showpic)\n"
    "  --viewer=FILE      the showpic to copy for --native (default: next to mkshowpic)\n"
    "  -h, --help         this text\n"
    "  --version          mkshowpic's version\n"
    "  --                 the end of the options: an IMAGE may then start with -\n"
    "A value follows its option after = or as the next argument: --bits=4, --bits 4, -o OUT.\n";

enum class Option {
    bits,
    output,
    viewer,
    background,
    encoding,
    target,
    fit,
    aspect,
    ditherStrength,
    runLength,
    dither,
    native,
    preview,
    extract,
    help,
    version
};

struct OptionName {
    std::string_view name;
    Option option;
    bool takesValue;
};

constexpr OptionName optionNames[] = {
    {"--bits", Option::bits, true},
    {"-o", Option::output, true},
    {"--output", Option::output, true},
    {"--viewer", Option::viewer, true},
    {"--background", Option::background, true},
    {"--encoding", Option::encoding, true},
    {"--target", Option::target, true},
    {"--fit", Option::fit, true},
    {"--aspect", Option::aspect, true},
    {"--dither-strength", Option::ditherStrength, true},
    {"--rle", Option::runLength, false},
    {"--preview", Option::preview, true},
    {"--extract", Option::extract, true},
    {"--dither", Option::dither, false},
    {"--native", Option::native, false},
    {"-h", Option::help, false},
    {"--help", Option::help, false},
    {"--version", Option::version, false},
};

struct CommandLine {
    MakeOptions make;
    bool native = false;
    bool help = false;
    bool version = false;
    bool making = false; // an option for making a picture was given
    std::string viewer;
    std::string output;
    std::string preview;
    std::string extract;
    std::vector<std::string> inputs;
    bool bitsGiven = false, fitGiven = false, aspectGiven = false;
    std::string error; // the first problem found; empty for a good command line
};

void problem(CommandLine& line, const std::string& message) {
    if (line.error.empty()) line.error = message;
}

const OptionName* findOption(std::string_view name) {
    for (const OptionName& known : optionNames)
        if (known.name == name) return &known;
    return nullptr;
}

// An option as given: "--name=value", "-oVALUE" (a short option with its value attached),
// or the name alone.
struct GivenOption {
    std::string name;
    std::optional<std::string> value;
};

GivenOption splitOption(const std::string& arg) {
    if (arg.rfind("--", 0) == 0) {
        std::size_t equals = arg.find('=');
        if (equals == std::string::npos) return {arg, std::nullopt};
        return {arg.substr(0, equals), arg.substr(equals + 1)};
    }
    if (arg.size() > 2) return {arg.substr(0, 2), arg.substr(2)};
    return {arg, std::nullopt};
}

void setFlag(Option option, CommandLine& line) {
    line.making = line.making || (option != Option::help && option != Option::version);
    switch (option) {
    case Option::runLength:
        line.make.encoding = Encoding::runLength;
        break;
    case Option::dither:
        line.make.dither = true;
        line.make.ditherKind = Dither::fs;
        break;
    case Option::native:
        line.native = true;
        break;
    case Option::help:
        line.help = true;
        break;
    case Option::version:
        line.version = true;
        break;
    default: // the options taking a value
        break;
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB", either case.
bool readColour(const std::string& text, Colour& colour) {
    if (text.size() != 7 || text[0] != '#') return false;
    uint8_t parts[3];
    for (int i = 0; i < 3; ++i) {
        int high = hexDigit(text[1 + 2 * i]), low = hexDigit(text[2 + 2 * i]);
        if (high < 0 || low < 0) return false;
        parts[i] = uint8_t(high * 16 + low);
    }
    colour = {parts[0], parts[1], parts[2]};
    return true;
}

// --target, --fit, --aspect, --dither=HOW and --dither-strength.
void setScreenValue(Option option, const std::string& name, const std::string& value,
                    CommandLine& line) {
    MakeOptions& make = line.make;
    if (option == Option::target) {
        std::optional<Target> target = targetNamed(value);
        if (!target) return problem(line, name + " " + value + ": a target is " + targetNames());
        make.target = *target;
    } else if (option == Option::fit) {
        std::optional<Fit> fit = fitNamed(value);
        if (!fit) return problem(line, name + " " + value + ": a fit is contain, cover or none");
        make.fit = *fit;
        line.fitGiven = true;
    } else if (option == Option::aspect) {
        if (value != "square") return problem(line, name + " " + value + ": the aspect is square");
        make.squarePixels = line.aspectGiven = true;
    } else if (option == Option::dither) {
        make.ditherKind = ditherNamed(value);
        if (!make.ditherKind)
            return problem(line,
                           name + " " + value + ": a dither is none, fs, ordered or atkinson");
        make.dither = make.ditherKind != Dither::none;
    } else {
        std::optional<float> strength = strengthFrom(value);
        if (!strength) return problem(line, name + " " + value + ": a strength is 0 to 1");
        make.ditherStrength = *strength;
    }
}

void setValue(Option option, const std::string& name, const std::string& value, CommandLine& line) {
    line.making = line.making || option != Option::extract;
    if ((option >= Option::target && option <= Option::ditherStrength) ||
        option == Option::dither) {
        setScreenValue(option, name, value, line);
    } else if (option == Option::extract) {
        line.extract = value;
    } else if (option == Option::preview) {
        line.preview = value;
    } else if (option == Option::encoding) {
        if (std::optional<Encoding> encoding = encodingNamed(value))
            line.make.encoding = *encoding;
        else
            problem(line, name + " " + value + ": the encodings are raw, rle and auto");
    } else if (option == Option::output) {
        line.output = value;
    } else if (option == Option::viewer) {
        line.viewer = value;
    } else if (option == Option::background) {
        if (!readColour(value, line.make.background))
            problem(line, name + " " + value + ": a colour is #RRGGBB (six hex digits)");
    } else if (value.size() == 1 && std::string_view("12348").find(value[0]) != std::string::npos) {
        line.make.bitsPerPixel = value[0] - '0';
        line.bitsGiven = true;
    } else {
        problem(line, name + " " + value + ": bits per pixel are 1, 2, 3, 4 or 8");
    }
}

// The option at args[i]; a value given as the next argument moves i past it. As getopt
// does, that next argument is the value whatever it looks like.
void readOption(const std::vector<std::string>& args, std::size_t& i, CommandLine& line) {
    GivenOption given = splitOption(args[i]);
    const OptionName* known = findOption(given.name);
    if (!known) return problem(line, args[i] + ": no such option");
    if (known->option == Option::dither && given.value) { // --dither alone, or --dither=HOW
        if (given.value->empty()) return problem(line, given.name + " needs a value");
        return setValue(known->option, given.name, *given.value, line);
    }
    if (!known->takesValue) {
        if (given.value) return problem(line, given.name + " takes no value");
        return setFlag(known->option, line);
    }
    if (!given.value && i + 1 < args.size()) given.value = args[++i];
    if (!given.value || given.value->empty()) return problem(line, given.name + " needs a value");
    setValue(known->option, given.name, *given.value, line);
}

// The target's bits, or the bits alone as before targets: a new user who gives neither gets
// the vesa screen.
void chooseScreen(CommandLine& line) {
    MakeOptions& make = line.make;
    if (make.target == Target::none && !line.bitsGiven) make.target = Target::vesa;
    if (make.target == Target::none) {
        make.fit = Fit::none;
        if (line.fitGiven || line.aspectGiven)
            problem(line, "--fit and --aspect fit the image to a --target's screen");
        if (make.ditherKind == Dither::ordered || make.ditherKind == Dither::atkinson)
            problem(line, "--dither=" + std::string(nameOf(*make.ditherKind)) +
                              " is for a --target's screen (without one: none or fs)");
        return;
    }
    const TargetMode& mode = modeOf(make.target);
    if (!line.bitsGiven)
        make.bitsPerPixel = mode.bitsPerPixel;
    else if (!bitsSuitTarget(make.target, make.bitsPerPixel))
        problem(line, "--bits " + std::to_string(make.bitsPerPixel) + ": the " +
                          std::string(mode.name) + " screen shows pictures of " +
                          (mode.bitsPerPixel == 4 ? std::string("1 to 4")
                                                  : std::to_string(mode.bitsPerPixel)) +
                          " bits");
}

// The whole command line, read to its end: -h, --help and --version anywhere among the
// options win over the problems in the rest.
CommandLine parse(const std::vector<std::string>& args) {
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!optionsEnded && a == "--")
            optionsEnded = true;
        else if (!optionsEnded && a.size() > 1 && a[0] == '-')
            readOption(args, i, line);
        else
            line.inputs.push_back(a);
    }
    if (!line.extract.empty()) {
        if (line.making)
            problem(line, "--extract takes no other options: --extract=FILE.png PICTURE");
        if (line.inputs.size() != 1) problem(line, "--extract takes one picture file");
        return line;
    }
    bool directory = namesDirectory(line.output);
    if (line.inputs.size() > 1 && !directory)
        problem(line,
                line.inputs[1] + ": only one image at a time with -o FILE (-o DIR/ for many)");
    if (line.inputs.empty() || line.output.empty()) problem(line, "an image and -o OUT are needed");
    if (!line.viewer.empty() && !line.native) problem(line, "--viewer is only for --native");
    if (directory && line.native) problem(line, "--native makes one program at a time: -o FILE");
    if (directory && !line.preview.empty())
        problem(line, "--preview is for one image made with -o FILE");
    chooseScreen(line);
    return line;
}

// An input file's bytes, within `maxInputBytes`: nullopt with the message and its status
// (a file too large is a bad image, one that cannot be read is missing input).
std::optional<std::vector<uint8_t>> readInput(const std::string& path, int& status,
                                              std::string& error) {
    bool tooLarge = false;
    std::optional<std::vector<uint8_t>> bytes =
        picture::readFileUpTo(path, maxInputBytes, error, tooLarge);
    if (bytes) return bytes;
    status = tooLarge ? badImageExit : noInputExit;
    if (tooLarge)
        error = path + ": " + error + "; mkshowpic reads files of at most " +
                std::to_string(maxInputBytes >> 20) + " MB";
    return std::nullopt;
}

std::optional<RgbaImage> loadImage(const std::string& path, const MakeOptions& options, int& status,
                                   std::string& error) {
    std::optional<std::vector<uint8_t>> bytes = readInput(path, status, error);
    if (!bytes) return std::nullopt;
    std::optional<RgbaImage> image = decodeImage(*bytes, options, error);
    if (!image) {
        status = badImageExit;
        error = path + ": " + error;
    }
    return image;
}

std::string defaultViewer() {
    std::error_code ignored;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ignored);
    return (self.parent_path() / "showpic").string();
}

} // namespace

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "mkshowpic: %s\n", message.c_str());
    return status;
}

bool fitsTheFormat(int width, int height, const MakeOptions& options, std::string& error) {
    if (width < 1 || height < 1 || width > maxSide || height > maxSide) {
        error = "a picture is 1 to " + std::to_string(maxSide) +
                " pixels wide and high; this image is " + std::to_string(width) + " x " +
                std::to_string(height);
        return false;
    }
    // Even at the best run-length coding (2 bytes for 63) it could not fit: say so before
    // spending time on the colours.
    uint64_t lineBytes = options.bitsPerPixel == 8
                             ? uint64_t(width)
                             : (uint64_t(width) + 7) / 8 *
                                   uint64_t(options.bitsPerPixel == 1 ? 1 : options.bitsPerPixel);
    uint64_t smallest = lineBytes * uint64_t(height) / (options.encoding == Encoding::raw ? 1 : 31);
    if (smallest > picture::maxLoadImageBytes) {
        error = "the picture's " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels at " + std::to_string(options.bitsPerPixel) +
                " bits take more memory than a DOS program has (" +
                std::to_string(picture::maxLoadImageBytes) +
                " bytes; --target fits it to a screen)";
        return false;
    }
    return true;
}

std::optional<picture::PictureFile> makePicture(const RgbaImage& image, const MakeOptions& options,
                                                std::string& error) {
    if (!sourceFits(image.width, image.height, options, error)) return std::nullopt;
    std::optional<Reduced> reduced =
        options.target != Target::none ? reduceForTarget(image, options, error)
                                       : reduceColours(image, options.bitsPerPixel, options.dither,
                                                       error, options.ditherStrength);
    if (!reduced) return std::nullopt;
    picture::PictureFile file;
    file.palette = reduced->palette;
    file.viewer = picture::standardViewerArea();
    file.pixelLines =
        encodeLines(reduced->pixels, options.bitsPerPixel, options.encoding, file.header);
    // The writer's own checks (memory, the longest line) decide the rest.
    std::string refused;
    if (!picture::writePictureFile(file, refused)) {
        error = "cannot make the picture: " + refused;
        return std::nullopt;
    }
    return file;
}

namespace {

// The picture file made from one image, with the message and status when it cannot be.
std::optional<std::vector<uint8_t>>
pictureFrom(const std::string& input, const MakeOptions& options, int& status, std::string& error) {
    std::optional<RgbaImage> image = loadImage(input, options, status, error);
    if (!image) return std::nullopt;
    if (options.target != Target::none && options.fit == Fit::none) {
        std::string unshown = unshownPart(image->width, image->height, modeOf(options.target));
        if (!unshown.empty())
            std::fprintf(stderr, "mkshowpic: warning: %s: %s\n", input.c_str(), unshown.c_str());
    }
    status = badImageExit;
    std::optional<picture::PictureFile> file = makePicture(*image, options, error);
    if (!file) {
        error = input + ": " + error;
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> bytes = picture::writePictureFile(*file, error);
    if (!bytes) error = input + ": " + error;
    return bytes;
}

// One image made into its output (and its preview); the status, with the message when it
// is not 0.
int makeOne(const CommandLine& line, const std::string& input, const std::string& output,
            std::string& error) {
    int status = 0;
    std::optional<std::vector<uint8_t>> picture = pictureFrom(input, line.make, status, error);
    if (!picture) return status;
    std::vector<uint8_t> bytes = *picture;
    if (line.native) {
        std::string viewerPath = line.viewer.empty() ? defaultViewer() : line.viewer;
        std::optional<std::vector<uint8_t>> viewer = readInput(viewerPath, status, error);
        if (!viewer) {
            error = "the viewer: " + error;
            return noInputExit;
        }
        bytes = picture::makeNativePicture(*viewer, bytes);
    }
    if (!picture::replaceFile(output, bytes, line.native, error)) return cannotCreateExit;
    if (line.preview.empty()) return 0;
    std::optional<picture::PictureFile> parts = picture::readPictureFile(*picture, error);
    if (!parts) return badImageExit;
    // A target's own machine; a picture of bits alone on the one the viewer would pick.
    std::string machine = line.make.target != Target::none
                              ? std::string(modeOf(line.make.target).machine)
                              : previewMachineFor(parts->header);
    bool cannotWrite = false;
    if (!writePreview(*picture, machine, line.preview, error, cannotWrite))
        return cannotWrite ? cannotCreateExit : badImageExit;
    return 0;
}

int makeMany(const CommandLine& line) {
    std::string error;
    if (!checkOutputDirectory(line.output, error)) return fail(cannotCreateExit, error);
    std::vector<std::string> names = dosNamesFor(line.inputs);
    std::vector<BatchJob> jobs;
    for (std::size_t i = 0; i < line.inputs.size(); ++i)
        jobs.push_back({line.inputs[i], line.output + names[i]});
    return runBatch(jobs, [&line](const BatchJob& job, std::string& message) {
        return makeOne(line, job.image, job.output, message);
    });
}

} // namespace

std::optional<MakeOptions> makeOptionsFrom(const std::vector<std::string>& args,
                                           std::string& error) {
    CommandLine line;
    for (std::size_t i = 0; i < args.size() && line.error.empty(); ++i) {
        if (args[i].size() < 2 || args[i][0] != '-') {
            problem(line, args[i] + ": not an option");
            break;
        }
        readOption(args, i, line);
    }
    if (line.help || line.version || line.native || !line.output.empty() || !line.viewer.empty() ||
        !line.preview.empty() || !line.extract.empty())
        problem(line, "only the options that make a picture are taken here");
    chooseScreen(line);
    error = line.error;
    if (!error.empty()) return std::nullopt;
    return line.make;
}

int runMkshowpic(const std::vector<std::string>& args) {
    CommandLine line = parse(args);
    if (line.help) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (line.version) {
        std::printf("mkshowpic %s\n", VPC_VERSION);
        return 0;
    }
    if (!line.error.empty()) {
        std::fprintf(stderr, "mkshowpic: %s\n%s", line.error.c_str(), usage);
        return usageExit;
    }
    if (!line.extract.empty()) return extractPicture(line.inputs.front(), line.extract);
    if (namesDirectory(line.output)) return makeMany(line);
    std::string error;
    int status = makeOne(line, line.inputs.front(), line.output, error);
    return status == 0 ? 0 : fail(status, error);
}

} // namespace mkshowpic
