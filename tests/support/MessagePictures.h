#pragma once
// Pictures of the program's message boxes for the documentation: the box a
// message request would show, rendered offscreen and, when
// RENDO_SCREENSHOT_DIR names a folder, saved there.

#include "controls/MessageBoxes.h"

#include <QApplication>
#include <QImage>
#include <QMessageBox>

#include <string>

namespace rendo::test {

// The rendered box; saved as `name` when pictures are wanted.
inline QImage MessagePicture(const controls::MessageRequest& request, const char* name)
{
    const auto box = controls::MessageBoxes::MakeDialog(request.type, request.text, request.buttons);
    box->show();
    QApplication::processEvents();
    const QImage picture = box->grab().toImage();
    box->hide();
    const QByteArray folder = qgetenv("RENDO_SCREENSHOT_DIR");
    if (!folder.isEmpty() && !picture.isNull())
        picture.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QString::fromUtf8(name));
    return picture;
}

} // namespace rendo::test
