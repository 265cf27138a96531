// mkshowpic-decode: decodes one image for mkshowpic, confined (decoder.h). mkshowpic runs
// it; it is not for people.
#include "tools/mkshowpic/decoder.h"

int main(int argc, char** argv) {
    return mkshowpic::runDecoder(argc, argv);
}
