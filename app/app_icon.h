// The application icon in every size from 16 x 16 to 256 x 256 (sources in app/icons).
#pragma once

#include <QIcon>

namespace zelnor::app {

// The sizes of the icon images, pixels; the freedesktop hicolor sizes up to 256.
inline constexpr int iconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QIcon applicationIcon();

} // namespace zelnor::app
