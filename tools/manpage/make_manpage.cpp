// make_manpage: a program's manual page from its page template and its own --help text, so
// that the page's synopsis and options are always the ones the program prints.
//
//   make_manpage --version=V --date=YYYY-MM-DD TEMPLATE OUT PROGRAM
//
// The template is roff; its lines ".\" @SYNOPSIS@" and ".\" @OPTIONS@" become the usage
// lines and the rest of `PROGRAM --help`, and @VERSION@ and @DATE@ are replaced anywhere.
// In the help text, "usage: " begins the synopsis, which runs to the first empty line; a
// synopsis line that begins with the program's name begins another form of the command.
// After it, a line that begins with two spaces and "-" is an option: its name runs to the
// first two spaces, its description follows, and lines indented further go on with it; an
// option alone on its line has its description on the indented lines below.
// Other lines are text; an empty line ends a paragraph.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "make_manpage: %s\n", message.c_str());
    return 1;
}

// Text as roff shows it: backslashes and minus signs escaped, no line taken for a request.
std::string roffText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

std::string trimmed(const std::string& line) {
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) return "";
    return line.substr(start, line.find_last_not_of(' ') + 1 - start);
}

bool readHelp(const std::string& program, std::vector<std::string>& lines) {
    std::string command = "'" + program + "' --help";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return false;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    if (::pclose(pipe) != 0) return false;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return true;
}

struct Converted {
    std::string synopsis;
    std::string options;
    std::string error;
};

Converted convert(const std::vector<std::string>& help) {
    Converted out;
    size_t i = 0;
    if (help.empty() || help[0].rfind("usage: ", 0) != 0) {
        out.error = "the help text does not begin with \"usage: \"";
        return out;
    }
    std::string first = help[0].substr(7);
    std::string name = first.substr(0, first.find(' '));
    bool started = false;
    out.synopsis = ".nh\n"; // a command's words are never hyphenated
    for (; i < help.size() && !help[i].empty(); ++i) {
        std::string line = trimmed(i == 0 ? first : help[i]);
        if (line.rfind(name + " ", 0) == 0 || line == name) {
            if (started) out.synopsis += ".br\n";
            out.synopsis += ".B " + roffText(name) + "\n";
            line = trimmed(line.substr(name.size()));
            started = true;
        }
        if (!line.empty()) out.synopsis += roffText(line) + "\n";
    }
    out.synopsis += ".hy\n";
    enum class Last { gap, option, text } last = Last::gap;
    for (; i < help.size(); ++i) {
        const std::string& line = help[i];
        if (trimmed(line).empty()) {
            last = Last::gap;
        } else if (line.rfind("  -", 0) == 0) {
            // A long option stands alone, its description on the lines below.
            bool alone = line.find(' ', 2) == std::string::npos;
            size_t gap = alone ? line.size() : line.find("  ", 2);
            if (gap == std::string::npos) {
                out.error = "no two spaces after the option in: " + line;
                return out;
            }
            out.options += ".TP\n.B " + roffText(line.substr(2, gap - 2)) + "\n";
            if (!alone) out.options += roffText(trimmed(line.substr(gap))) + "\n";
            last = Last::option;
        } else if (line[0] == ' ' && last != Last::gap) {
            out.options += roffText(trimmed(line)) + "\n";
        } else {
            if (last != Last::text && !out.options.empty()) out.options += ".PP\n";
            out.options += roffText(trimmed(line)) + "\n";
            last = Last::text;
        }
    }
    return out;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

int main(int argc, char** argv) {
    std::string version, date;
    std::vector<std::string> paths;
    for (int a = 1; a < argc; ++a) {
        std::string arg = argv[a];
        if (arg.rfind("--version=", 0) == 0) {
            version = arg.substr(10);
        } else if (arg.rfind("--date=", 0) == 0) {
            date = arg.substr(7);
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.size() != 3 || version.empty() || date.empty())
        return fail("usage: make_manpage --version=V --date=YYYY-MM-DD TEMPLATE OUT PROGRAM");
    std::ifstream in(paths[0]);
    std::stringstream page;
    page << in.rdbuf();
    if (!in) return fail("cannot read " + paths[0]);
    std::vector<std::string> help;
    if (!readHelp(paths[2], help)) return fail("cannot run " + paths[2] + " --help");
    Converted converted = convert(help);
    if (!converted.error.empty()) return fail(paths[2] + ": " + converted.error);
    std::string text = page.str();
    for (const char* marker : {".\\\" @SYNOPSIS@\n", ".\\\" @OPTIONS@\n"}) {
        if (text.find(marker) == std::string::npos)
            return fail(paths[0] + " has no line " + std::string(marker, std::strlen(marker) - 1));
    }
    replaceAll(text, ".\\\" @SYNOPSIS@\n", converted.synopsis);
    replaceAll(text, ".\\\" @OPTIONS@\n", converted.options);
    replaceAll(text, "@VERSION@", version);
    replaceAll(text, "@DATE@", date);
    std::ofstream out(paths[1]);
    out << text;
    out.close();
    if (!out) return fail("cannot write " + paths[1]);
    return 0;
}
