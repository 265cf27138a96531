// Many pictures at once: one DOS name per image, each image made in a process of its own on
// every processor, a progress line on a terminal, a failure reported and the rest still made.
#pragma once

#include "tools/mkshowpic/dos_names.h"

#include <functional>
#include <string>
#include <vector>

namespace mkshowpic {

// Whether -o names a directory to make pictures in (it ends with '/').
bool namesDirectory(const std::string& output);

// Whether pictures can be made in `directory`: it exists, is a directory and a file can be
// created in it. False with a one-line reason naming it.
bool checkOutputDirectory(const std::string& directory, std::string& error);

struct BatchJob {
    std::string image;
    std::string output;
};

// Makes one picture: the process exit status it would give, and its message when that is not
// 0 (one line, without the program's name).
using MakeOne = std::function<int(const BatchJob&, std::string& message)>;

// Runs `make` for every job, each in a child process, as many at a time as there are
// processors for this process and the free memory holds (400 MB an image; `workers` when
// positive). Each failure is said on standard error in a line of its own as it comes; on a
// terminal a progress line follows them. The
// status: 0 when every picture was made, else the status of the first job (in the given
// order) that failed. The children are forked: call it before libvips has started threads.
int runBatch(const std::vector<BatchJob>& jobs, const MakeOne& make, int workers = 0);

} // namespace mkshowpic
