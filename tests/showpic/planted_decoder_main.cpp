// mkshowpic_decode_planted: mkshowpic-decode with the planted decoder (planted_decoder.h)
// run once the filter is in place, for the confinement's test.
#include "tests/showpic/planted_decoder.h"
#include "tools/mkshowpic/decoder.h"

int main(int argc, char** argv) {
    return mkshowpic::runDecoder(argc, argv, plantedDecoder);
}
