#pragma once
// Stands in for the desktop's viewer in tests: records the documents that
// QDesktopServices would have opened (install it with setUrlHandler and the
// slot name "open").
#include <QObject>
#include <QUrl>

#include <vector>

class HostUrlRecorder : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { opened.push_back(url); }

public:
    std::vector<QUrl> opened;
};
