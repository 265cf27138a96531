// A decoder that tries what no decoder may, for the test of the decoder's confinement: built
// into the test's own copy of the decoder program (mkshowpic_decode_planted) and never into
// mkshowpic-decode. An image whose bytes end in "PLANTED ACT ARGUMENT" makes it try ACT once
// the filter is in place, before it decodes the image.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

inline void plantedDecoder(const std::vector<uint8_t>& bytes) {
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t at = text.rfind("PLANTED ");
    if (at == std::string::npos) return;
    const std::string rest = text.substr(at + 8);
    const std::string act = rest.substr(0, rest.find(' '));
    const std::string argument =
        rest.find(' ') == std::string::npos ? "" : rest.substr(rest.find(' ') + 1);
    if (act == "open") { // a file of its own
        int fd = open(argument.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0 && write(fd, "planted\n", 8) == 8) close(fd);
    } else if (act == "read") { // a file that is not the image, sent back as pixels
        int fd = open(argument.c_str(), O_RDONLY);
        char buffer[256];
        if (fd >= 0 && read(fd, buffer, sizeof buffer) > 0) std::abort();
    } else if (act == "exec") {
        execl("/bin/sh", "sh", "-c", argument.c_str(), static_cast<char*>(nullptr));
    } else if (act == "socket") {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(9);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd >= 0) connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    } else if (act == "write") { // into the image it was given
        if (write(STDIN_FILENO, "planted", 7) != 7) std::abort();
    } else if (act == "fork") {
        if (fork() == 0) _exit(0);
    } else if (act == "spin") {
        for (unsigned long turns = 0;; ++turns)
            asm volatile("" : : "r"(turns)); // a loop the compiler keeps
    } else if (act == "memory") {            // more than the limit, every page touched
        for (;;) {
            void* block = std::malloc(16 << 20);
            if (!block) std::abort();
            std::memset(block, 1, 16 << 20);
        }
    }
}
