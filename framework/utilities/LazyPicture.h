#pragma once
// A picture given either itself or by its path. A path is read through
// sharedPicture only when the picture is first asked for: a widget that is
// never seen, or a dial that is never opened, decodes nothing. Main thread.
#include <QPixmap>
#include <QString>

namespace NS_Utilities_tollan {

class LazyPicture {
public:
    // The picture, read now when it was given by a path not read yet.
    const QPixmap& picture() const;
    // Gives the picture by its path (empty: no picture). False when it is the
    // path given last, read or not: nothing changes then.
    bool setPath(const QString& path);
    void setPicture(const QPixmap& picture);

private:
    mutable QPixmap m_picture;
    QString m_path;
    mutable bool m_waiting = false;
};

} // namespace NS_Utilities_tollan
