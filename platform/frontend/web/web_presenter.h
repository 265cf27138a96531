// The web page's canvas as the interactive front-end's presenter, and the page's clock.
//
// The picture goes to the page's canvas through a 2D context (putImageData), once a host
// frame: a presented picture is kept and drawn when the machine next yields to the browser.
// Waiting for a real moment yields until the next animation frame, so the program's own
// loop runs as it is and the machine catches up with real time at every frame of the page.
// Keys come from the page's queue, filled by its DOM key events while the canvas has focus.
#pragma once

#include "platform/frontend/host_clock.h"
#include "platform/frontend/presenter.h"

#include <cstdint>
#include <vector>

namespace vpc {

class WebPresenter : public Presenter {
  public:
    bool open(const std::string& title, const RgbImage& first, std::string& error) override;
    void setTitle(const std::string& title) override;
    void present(const RgbImage& frame) override;
    void handleEvents(uint64_t waitNs, PresenterEvents& events) override;

  private:
    void draw();

    std::vector<uint8_t> rgba_;
    int width_ = 0;
    int height_ = 0;
    bool drawn_ = true;
    double lastYieldMs_ = 0;
};

// Draws an image on the page's canvas at once (a screenshot's moment, the end's display).
void drawOnCanvas(const RgbImage& image);

// performance.now(); a sleep yields to the browser until the next animation frame.
class WebHostClock : public HostClock {
  public:
    uint64_t nowNs() override;
    void sleepNs(uint64_t ns) override;
};

} // namespace vpc
