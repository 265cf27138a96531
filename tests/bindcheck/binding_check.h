// A program that checks the machine interface itself from the program's side: built on
// the virtual PC and for DOS, so that both bindings of platform/pc.h are held to the same
// results (the DOS one in DOSBox).
#pragma once

namespace bindcheck {

// Runs every check, prints one line per failure and a summary, and ends the program with
// the number of failures as its exit code.
[[noreturn]] void RunBindingCheck();

} // namespace bindcheck
