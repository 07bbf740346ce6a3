#pragma once

namespace zandrel::ui {

struct IconPoint {
  int x, y;
  bool operator==(const IconPoint&) const = default;
};

// Where a minimised window draws its icon: centred in the client area, each coordinate
// (client − icon + 1) / 2 on signed integers, truncated toward zero.
constexpr IconPoint MinimizedIconPosition(int client_width, int client_height, int icon_width,
                                          int icon_height) {
  return {(client_width - icon_width + 1) / 2, (client_height - icon_height + 1) / 2};
}

}  // namespace zandrel::ui
