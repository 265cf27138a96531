#include "tools/mkshowpic/mkshowpic.h"

#include "picture/native_picture.h"
#include "picture/viewer_area.h"
#include "platform/files/output_file.h"
#include "platform/files/whole_file.h"
#include "platform/text/shown_name.h"
#include "tools/mkshowpic/batch.h"
#include "tools/mkshowpic/extract.h"
#include "tools/mkshowpic/fit.h"
#include "tools/mkshowpic/option_words.h"
#include "tools/mkshowpic/preview.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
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
    "                 [--bits=1|2|3|4|8] [--encoding=raw|rle|auto] [--background=COLOUR]\n"
    "                 [--preview=FILE.png] [--no-clobber] -o OUT.EXE [--] IMAGE\n"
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
    "  --background=COLOUR\n"
    "                     the colour under transparent pixels: #RGB, #RRGGBB or a CSS colour\n"
    "                     name such as white or navy (default black)\n"
    "  -o, --output=FILE  the picture to write (replaced only once it is complete)\n"
    "  -o DIR/            several images: NAME.EXE for each in the directory DIR, an 8.3\n"
    "                     name made from the image's (accents left out; NAME~1.EXE ... where\n"
    "                     two are alike), made on every processor; a bad image is said and the\n"
    "                     rest made; each NAME.EXE that was there is replaced and said\n"
    "  --no-clobber       keep an output that is there already: it is said and skipped, and\n"
    "                     the status is that of the pictures made\n"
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
    "A value follows its option after = or as the next argument: --bits=4, --bits 4, -o OUT.\n"
    "Names of targets, fits, dithers, encodings and colours are taken in any case. Every\n"
    "output is tried before any image is read: one that cannot be written ends the run.\n";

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
    noClobber,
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
    {"--no-clobber", Option::noClobber, false},
    {"-h", Option::help, false},
    {"--help", Option::help, false},
    {"--version", Option::version, false},
};

constexpr std::string_view encodingWords[] = {"raw", "rle", "auto"};

// An option as the user typed it, and what it asks for ("rle" for --rle as for
// --encoding=rle), to tell a repetition from a contradiction.
struct GivenValue {
    std::string typed;
    std::string meaning;
};

struct CommandLine {
    MakeOptions make;
    bool native = false;
    bool noClobber = false;
    bool help = false;
    bool version = false;
    bool making = false; // an option for making a picture was given
    std::string viewer;
    std::string output;
    std::string preview;
    std::string extract;
    std::vector<std::string> inputs;
    std::map<Option, GivenValue> given; // the options with a value, as first given
    std::string error;                  // the first problem found; empty for a good command line
};

void problem(CommandLine& line, const std::string& message) {
    if (line.error.empty()) line.error = message;
}

const OptionName* findOption(std::string_view name) {
    for (const OptionName& known : optionNames)
        if (known.name == name) return &known;
    return nullptr;
}

// "; did you mean 'x'?" for a near miss among `names`, else "".
std::string suggestion(std::string_view typed, std::span<const std::string_view> names) {
    std::string near = didYouMean(typed, names);
    return near.empty() ? "" : ";" + near;
}

std::string unknownOption(const std::string& arg, std::string_view name) {
    if (arg.rfind("--", 0) != 0)
        return vpc::shownName(arg) +
               ": no such option (an IMAGE whose name starts with - goes after --)";
    std::vector<std::string_view> longNames;
    for (const OptionName& known : optionNames)
        if (known.name.size() > 2) longNames.push_back(known.name);
    return vpc::shownName(arg) + ": no such option" + suggestion(name, longNames);
}

// What an option's value may be, for messages.
std::string allowedValues(Option option) {
    switch (option) {
    case Option::bits:
        return "1, 2, 3, 4 or 8";
    case Option::output:
        return "a file, or DIR/ for several images";
    case Option::viewer:
        return "the showpic to copy";
    case Option::background:
        return "#RGB, #RRGGBB or a CSS colour name such as white";
    case Option::encoding:
        return listed(encodingWords, "or");
    case Option::target:
        return listed(targetNameList(), "or");
    case Option::fit:
        return listed(fitNameList(), "or");
    case Option::aspect:
        return "square";
    case Option::ditherStrength:
        return "a decimal from 0 to 1";
    case Option::dither:
        return listed(ditherNameList(), "or");
    default: // --preview, --extract
        return "a PNG file";
    }
}

// The message for a value that is not one of those the option takes: the option as typed,
// what is wrong, what it takes and any name near the value.
void badValue(CommandLine& line, Option option, std::string_view name, const std::string& typed,
              const std::string& wrong, const std::string& near = "") {
    problem(line, vpc::shownName(typed) + ": " + wrong + "; " + std::string(name) + " takes " +
                      allowedValues(option) + near);
}

// The option once more: the same meaning again is taken, another one contradicts the first.
bool noteGiven(CommandLine& line, Option option, const std::string& typed,
               const std::string& meaning) {
    auto [first, isNew] = line.given.try_emplace(option, GivenValue{typed, meaning});
    if (isNew || first->second.meaning == meaning) return true;
    problem(line, vpc::shownName(typed) + ": contradicts " + vpc::shownName(first->second.typed) +
                      " before it; give one of them");
    return false;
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

void setFlag(Option option, const std::string& typed, CommandLine& line) {
    line.making = line.making || (option != Option::help && option != Option::version);
    switch (option) {
    case Option::runLength:
        if (noteGiven(line, Option::encoding, typed, "rle"))
            line.make.encoding = Encoding::runLength;
        break;
    case Option::dither:
        if (noteGiven(line, Option::dither, typed, "fs")) {
            line.make.dither = true;
            line.make.ditherKind = Dither::fs;
        }
        break;
    case Option::native:
        line.native = true;
        break;
    case Option::noClobber:
        line.noClobber = true;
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

// "#RRGGBB" or "#RGB" (each digit twice), either case, or a CSS colour name.
bool readColour(const std::string& text, Colour& colour) {
    if (std::optional<uint32_t> named = cssColourNamed(text)) {
        colour = {uint8_t(*named >> 16), uint8_t(*named >> 8), uint8_t(*named)};
        return true;
    }
    if ((text.size() != 7 && text.size() != 4) || text[0] != '#') return false;
    bool shortForm = text.size() == 4;
    uint8_t parts[3];
    for (int i = 0; i < 3; ++i) {
        int high = hexDigit(text[shortForm ? 1 + i : 1 + 2 * i]);
        int low = hexDigit(text[shortForm ? 1 + i : 2 + 2 * i]);
        if (high < 0 || low < 0) return false;
        parts[i] = uint8_t(high * 16 + low);
    }
    colour = {parts[0], parts[1], parts[2]};
    return true;
}

std::string hexOf(const Colour& c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

// --target, --fit, --aspect, --dither=HOW and --dither-strength.
void setScreenValue(Option option, std::string_view name, const std::string& value,
                    const std::string& typed, CommandLine& line) {
    MakeOptions& make = line.make;
    if (option == Option::target) {
        std::optional<Target> target = targetNamed(value);
        if (!target)
            return badValue(line, option, name, typed, "no such target",
                            suggestion(value, targetNameList()));
        if (noteGiven(line, option, typed, lowerCase(value))) make.target = *target;
    } else if (option == Option::fit) {
        std::optional<Fit> fit = fitNamed(value);
        if (!fit)
            return badValue(line, option, name, typed, "no such fit",
                            suggestion(value, fitNameList()));
        if (noteGiven(line, option, typed, lowerCase(value))) make.fit = *fit;
    } else if (option == Option::aspect) {
        constexpr std::string_view square[] = {"square"};
        if (lowerCase(value) != "square")
            return badValue(line, option, name, typed, "no such aspect", suggestion(value, square));
        make.squarePixels = noteGiven(line, option, typed, "square");
    } else if (option == Option::dither) {
        std::optional<Dither> kind = ditherNamed(value);
        if (!kind)
            return badValue(line, option, name, typed, "no such dither",
                            suggestion(value, ditherNameList()));
        if (!noteGiven(line, option, typed, std::string(nameOf(*kind)))) return;
        make.ditherKind = kind;
        make.dither = *kind != Dither::none;
    } else {
        std::optional<float> strength = strengthFrom(value);
        if (!strength) return badValue(line, option, name, typed, "not a strength");
        if (noteGiven(line, option, typed, std::to_string(*strength)))
            make.ditherStrength = *strength;
    }
}

void setValue(Option option, std::string_view name, const std::string& value,
              const std::string& typed, CommandLine& line) {
    line.making = line.making || option != Option::extract;
    if ((option >= Option::target && option <= Option::ditherStrength) ||
        option == Option::dither) {
        setScreenValue(option, name, value, typed, line);
    } else if (option == Option::encoding) {
        std::optional<Encoding> encoding = encodingNamed(value);
        if (!encoding)
            return badValue(line, option, name, typed, "no such encoding",
                            suggestion(value, encodingWords));
        if (noteGiven(line, option, typed, lowerCase(value))) line.make.encoding = *encoding;
    } else if (option == Option::background) {
        Colour colour;
        if (!readColour(value, colour))
            return badValue(line, option, name, typed, "not a colour",
                            value[0] == '#' ? "" : suggestion(value, cssColourNames()));
        if (noteGiven(line, option, typed, hexOf(colour))) line.make.background = colour;
    } else if (option == Option::bits) {
        if (value.size() != 1 || std::string_view("12348").find(value[0]) == std::string::npos)
            return badValue(line, option, name, typed, "no such number of bits");
        if (noteGiven(line, option, typed, value)) line.make.bitsPerPixel = value[0] - '0';
    } else if (noteGiven(line, option, typed, value)) {
        std::string& path = option == Option::output    ? line.output
                            : option == Option::viewer  ? line.viewer
                            : option == Option::preview ? line.preview
                                                        : line.extract;
        path = value;
    }
}

// The option at args[i]; a value given as the next argument moves i past it. As getopt
// does, that next argument is the value whatever it looks like.
void readOption(const std::vector<std::string>& args, std::size_t& i, CommandLine& line) {
    GivenOption given = splitOption(args[i]);
    std::string typed = args[i];
    const OptionName* known = findOption(given.name);
    if (!known) return problem(line, unknownOption(args[i], given.name));
    auto needsValue = [&] {
        problem(line,
                vpc::shownName(given.name) + " needs a value: " + allowedValues(known->option));
    };
    if (known->option == Option::dither && given.value) { // --dither alone, or --dither=HOW
        if (given.value->empty()) return needsValue();
        return setValue(known->option, known->name, *given.value, typed, line);
    }
    if (!known->takesValue) {
        if (given.value)
            return problem(line, vpc::shownName(typed) + ": " + given.name + " takes no value");
        return setFlag(known->option, typed, line);
    }
    if (!given.value && i + 1 < args.size()) {
        given.value = args[++i];
        typed += " " + *given.value;
    }
    if (!given.value || given.value->empty()) return needsValue();
    setValue(known->option, known->name, *given.value, typed, line);
}

// How an option was typed, or its name when it was not given.
std::string typedAs(const CommandLine& line, Option option, std::string_view name) {
    auto found = line.given.find(option);
    return vpc::shownName(found != line.given.end() ? found->second.typed : std::string(name));
}

// The target's bits, or the bits alone as before targets: a new user who gives neither gets
// the vesa screen.
void chooseScreen(CommandLine& line) {
    MakeOptions& make = line.make;
    bool bitsGiven = line.given.count(Option::bits) != 0;
    if (make.target == Target::none && !bitsGiven) make.target = Target::vesa;
    if (make.target == Target::none) {
        make.fit = Fit::none;
        for (auto [option, name] : {std::pair{Option::fit, "--fit"}, {Option::aspect, "--aspect"}})
            if (line.given.count(option))
                problem(line, typedAs(line, option, name) +
                                  ": fits the image to a --target's screen; --bits alone keeps "
                                  "the image 1:1");
        if (make.ditherKind == Dither::ordered || make.ditherKind == Dither::atkinson)
            problem(line, typedAs(line, Option::dither, "--dither") +
                              " is for a --target's screen (without one: none or fs)");
        return;
    }
    const TargetMode& mode = modeOf(make.target);
    if (!bitsGiven)
        make.bitsPerPixel = mode.bitsPerPixel;
    else if (!bitsSuitTarget(make.target, make.bitsPerPixel))
        problem(line,
                typedAs(line, Option::bits, "--bits") + ": the " + std::string(mode.name) +
                    " screen shows pictures of " +
                    (mode.bitsPerPixel == 4 ? std::string("1 to 4 bits")
                                            : std::to_string(mode.bitsPerPixel) +
                                                  (mode.bitsPerPixel == 1 ? " bit" : " bits")));
}

// Whether two paths name one file: the same text, or the same file where both are there.
// FIFOs and devices are written through, and may be given as often as one likes.
bool sameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code failure;
    fs::file_status status = fs::status(a, failure);
    if (!failure && fs::exists(status) && !fs::is_regular_file(status)) return false;
    if (fs::path(a).lexically_normal() == fs::path(b).lexically_normal()) return true;
    return fs::equivalent(a, b, failure) && !failure;
}

// Files given for two things at once: the picture over its own image or preview.
void refuseSharedFiles(CommandLine& line) {
    if (!line.extract.empty()) {
        if (line.inputs.size() == 1 && sameFile(line.extract, line.inputs.front()))
            problem(line, typedAs(line, Option::extract, "--extract") +
                              ": the picture itself; the PNG needs a file of its own");
        return;
    }
    if (line.output.empty()) return;
    if (!line.preview.empty() && sameFile(line.preview, line.output))
        problem(line, typedAs(line, Option::preview, "--preview") + ": the same file as " +
                          typedAs(line, Option::output, "-o") +
                          "; the preview needs a file of its own");
    for (const std::string& input : line.inputs)
        if (!namesDirectory(line.output) && sameFile(line.output, input))
            problem(line, typedAs(line, Option::output, "-o") + ": the image " +
                              vpc::shownName(input) +
                              " itself; the picture needs a file of its own");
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
        refuseSharedFiles(line);
        return line;
    }
    bool directory = namesDirectory(line.output);
    if (line.inputs.size() > 1 && !directory)
        problem(line, vpc::shownName(line.inputs[1]) +
                          ": only one image at a time with -o FILE (-o DIR/ for many)");
    if (line.inputs.empty() || line.output.empty()) problem(line, "an image and -o OUT are needed");
    if (!line.viewer.empty() && !line.native) problem(line, "--viewer is only for --native");
    if (directory && line.native) problem(line, "--native makes one program at a time: -o FILE");
    if (directory && !line.preview.empty())
        problem(line, "--preview is for one image made with -o FILE");
    chooseScreen(line);
    refuseSharedFiles(line);
    return line;
}

// An input file's bytes, within `maxInputBytes`: nullopt with the message and its status
// (a file too large is a bad image, one that cannot be read is missing input).
std::optional<std::vector<uint8_t>> readInput(const std::string& path, int& status,
                                              std::string& error) {
    bool tooLarge = false;
    std::optional<std::vector<uint8_t>> bytes =
        vpc::readFileUpTo(path, maxInputBytes, error, tooLarge);
    if (bytes) return bytes;
    status = tooLarge ? badImageExit : noInputExit;
    if (tooLarge)
        error = vpc::shownName(path) + ": " + error + "; mkshowpic reads files of at most " +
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
        error = vpc::shownName(path) + ": " + error;
    }
    return image;
}

std::string defaultViewer() {
    std::error_code ignored;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ignored);
    return (self.parent_path() / "showpic").string();
}

// How a picture too large kept 1:1 can be made: fitted to a screen.
std::string fittingHint(const MakeOptions& options) {
    if (options.target == Target::none) return "; --target=vesa fits it to a screen";
    return "; --fit=contain fits it to the " + std::string(modeOf(options.target).name) + " screen";
}

} // namespace

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "mkshowpic: %s\n", vpc::oneLineMessage(message).c_str());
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
                std::to_string(picture::maxLoadImageBytes) + " bytes)" + fittingHint(options);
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
        error =
            "cannot make the picture: " + refused + (fitted(options) ? "" : fittingHint(options));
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
            std::fprintf(stderr, "mkshowpic: warning: %s: %s\n", vpc::shownName(input).c_str(),
                         unshown.c_str());
    }
    status = badImageExit;
    std::optional<picture::PictureFile> file = makePicture(*image, options, error);
    if (!file) {
        error = vpc::shownName(input) + ": " + error;
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> bytes = picture::writePictureFile(*file, error);
    if (!bytes) error = vpc::shownName(input) + ": " + error;
    return bytes;
}

// Whether anything has the name (a link to nothing too).
bool isThere(const std::string& path) {
    std::error_code failure;
    return std::filesystem::exists(std::filesystem::symlink_status(path, failure));
}

void sayKept(const std::string& output) {
    std::fprintf(stderr, "mkshowpic: skipped %s: it is there already (--no-clobber)\n",
                 vpc::shownName(output).c_str());
}

// The picture written to its output, replacing what is there; with --no-clobber only where
// the name is free, so that a file made there meanwhile is kept too (and said).
bool writePicture(const CommandLine& line, const std::string& output,
                  std::span<const uint8_t> bytes, std::string& error) {
    vpc::OutputOptions options{
        .executable = line.native, .exclusive = line.noClobber, .durable = true};
    vpc::OutputResult result = vpc::writeOutputFile(output, bytes, options, error);
    if (result == vpc::OutputResult::nameTaken) sayKept(output);
    return result != vpc::OutputResult::failed;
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
    if (!writePicture(line, output, bytes, error)) return cannotCreateExit;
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

// Each image into its NAME.EXE in the directory: one that is there already is replaced and
// said, or with --no-clobber kept and said (and its image not read).
int makeMany(const CommandLine& line) {
    std::string error;
    if (!checkOutputDirectory(line.output, error)) return fail(cannotCreateExit, error);
    std::vector<std::string> names = dosNamesFor(line.inputs);
    std::vector<BatchJob> jobs;
    std::set<std::string> replaced;
    for (std::size_t i = 0; i < line.inputs.size(); ++i) {
        std::string output = line.output + names[i];
        bool there = isThere(output);
        if (there && line.noClobber) {
            sayKept(output);
            continue;
        }
        if (there) replaced.insert(output);
        jobs.push_back({line.inputs[i], output});
    }
    return runBatch(jobs, [&line, &replaced](const BatchJob& job, std::string& message) {
        int status = makeOne(line, job.image, job.output, message);
        if (status == 0 && replaced.count(job.output))
            std::fprintf(stderr, "mkshowpic: replaced %s\n", vpc::shownName(job.output).c_str());
        return status;
    });
}

// Every output tried before any work: a refusal leaves nothing behind.
bool outputsWritable(const CommandLine& line, std::string& error) {
    if (!line.extract.empty()) return vpc::outputWritable(line.extract, error);
    if (namesDirectory(line.output)) return checkOutputDirectory(line.output, error);
    return vpc::outputWritable(line.output, error) &&
           (line.preview.empty() || vpc::outputWritable(line.preview, error));
}

} // namespace

std::optional<MakeOptions> makeOptionsFrom(const std::vector<std::string>& args,
                                           std::string& error) {
    CommandLine line;
    for (std::size_t i = 0; i < args.size() && line.error.empty(); ++i) {
        if (args[i].size() < 2 || args[i][0] != '-') {
            problem(line, vpc::shownName(args[i]) + ": not an option");
            break;
        }
        readOption(args, i, line);
    }
    if (line.help || line.version || line.native || line.noClobber || !line.output.empty() ||
        !line.viewer.empty() || !line.preview.empty() || !line.extract.empty())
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
        std::fprintf(stderr, "mkshowpic: %s\nTry 'mkshowpic --help'.\n",
                     vpc::oneLineMessage(line.error).c_str());
        return usageExit;
    }
    bool directory = namesDirectory(line.output);
    if (line.extract.empty() && !directory && line.noClobber && isThere(line.output)) {
        sayKept(line.output);
        return 0;
    }
    std::string error;
    if (!outputsWritable(line, error)) return fail(cannotCreateExit, error);
    if (!line.extract.empty()) return extractPicture(line.inputs.front(), line.extract);
    if (directory) return makeMany(line);
    int status = makeOne(line, line.inputs.front(), line.output, error);
    return status == 0 ? 0 : fail(status, error);
}

} // namespace mkshowpic
