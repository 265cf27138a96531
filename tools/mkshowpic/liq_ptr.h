// libimagequant's objects owned by unique pointers.
#pragma once

#include <libimagequant.h>

#include <memory>

namespace mkshowpic {

struct LiqDeleter {
    void operator()(liq_attr* a) const { liq_attr_destroy(a); }
    void operator()(liq_image* i) const { liq_image_destroy(i); }
    void operator()(liq_result* r) const { liq_result_destroy(r); }
};
template <class T> using LiqPtr = std::unique_ptr<T, LiqDeleter>;

} // namespace mkshowpic
