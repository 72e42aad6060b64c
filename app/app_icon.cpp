/*
 * Builds one QIcon from embedded PNG resources, adding an image for each listed size.
 */
#include "app/app_icon.h"

namespace zelnor::app {

QIcon applicationIcon() {
    QIcon icon;
    for (const int size : iconSizes) {
        icon.addFile(QStringLiteral(":/icons/zelnor-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

} // namespace zelnor::app
