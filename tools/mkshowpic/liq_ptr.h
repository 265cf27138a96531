// libimagequant's objects owned by unique pointers, and its threads.
#pragma once

#include <libimagequant.h>

#include <memory>

// libimagequant runs its loops on OpenMP threads, one a processor unless told. Present when
// libgomp is loaded.
extern "C" void omp_set_num_threads(int) __attribute__((weak));

namespace mkshowpic {

// A screen's worth of pixels is quantized as fast on one thread as on more, and on a busy
// machine the others' waiting costs more than the work (a 12-megapixel image took 1.4 s
// with a thread a processor, 0.7 s with one); a batch runs its images side by side instead.
// Called by each thread before it quantizes (the count is the calling thread's own).
inline void quantizeOnOneThread() {
    if (omp_set_num_threads) omp_set_num_threads(1);
}

struct LiqDeleter {
    void operator()(liq_attr* a) const { liq_attr_destroy(a); }
    void operator()(liq_image* i) const { liq_image_destroy(i); }
    void operator()(liq_result* r) const { liq_result_destroy(r); }
};
template <class T> using LiqPtr = std::unique_ptr<T, LiqDeleter>;

} // namespace mkshowpic
