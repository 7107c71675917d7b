#include "worksheet/pdf_output.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <cerrno>
#include <memory>

namespace {

constexpr int kResolution = 1200;  // dots per inch: vectors need no more, text positions no less

// In the same words (and language) as Qt's own file messages.
QString systemReason(int error) {
    return qt_error_string(error);
}

TPdfResult failed(const QString& reason) {
    return {TPdfResult::Status::Failed, reason};
}

// Qt's file messages carry the system's reason; an empty one still says something.
QString reasonOf(const QFileDevice& file) {
    const QString reason = file.errorString();
    return reason.isEmpty() || reason == QLatin1String("Unknown error") ? systemReason(EIO)
                                                                        : reason;
}

// Passes every write on to the file and remembers the first that did not go through whole.
// Qt's file engine reports a write that stops part-way (the disk filling up in the middle of
// a chunk) as a short count and no error, and the PDF engine ignores short counts: without
// this, a truncated file would be committed as a success.
class CheckedWrites : public QIODevice {
public:
    explicit CheckedWrites(QFileDevice& file) : m_file(file) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    bool failed() const { return m_failed; }
    const QString& reason() const { return m_reason; }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 length) override {
        if (m_failed) return -1;
        for (qint64 done = 0; done < length;) {
            errno = 0;
            const qint64 written = m_file.write(data + done, length - done);
            if (written <= 0) {
                const int error = errno;
                m_failed = true;
                m_reason = m_file.error() != QFileDevice::NoError ? reasonOf(m_file)
                           : error != 0                           ? systemReason(error)
                                                                  : systemReason(EIO);
                return -1;
            }
            done += written;
        }
        return length;
    }

private:
    QFileDevice& m_file;
    bool m_failed = false;
    QString m_reason;
};

}  // namespace

TPdfResult WritePdfFile(const QString& path, const QString& title,
                        const std::function<bool(QPainter&, QPdfWriter&)>& paintPages) {
    if (path.isEmpty()) return failed(systemReason(ENOENT));
    const QFileInfo target(path);
    if (target.isDir()) return failed(systemReason(EISDIR));

    // Only a regular file (or none yet) can be replaced in one step.
    const bool direct = target.exists() && !target.isFile();
    std::unique_ptr<QFileDevice> file;
    QSaveFile* saveFile = nullptr;
    if (direct) {
        file = std::make_unique<QFile>(path);
    } else {
        auto save = std::make_unique<QSaveFile>(path);
        saveFile = save.get();
        file = std::move(save);
    }
    // Unbuffered: a write that fails (a full disk) is seen at once, not at a later flush.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return failed(reasonOf(*file));

    CheckedWrites checked(*file);
    bool painted = false;
    {
        QPdfWriter writer(&checked);
        writer.setResolution(kResolution);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Oxtavel"));
        // The writer's own margins stay, so the sheet keeps clear of the paper's edge.
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (saveFile) saveFile->cancelWriting();
            return failed(reasonOf(*file));
        }
        painted = paintPages(painter, writer);
        painter.end();
    }
    if (!painted || checked.failed()) {
        if (saveFile) saveFile->cancelWriting();  // the temporary file goes, the target stays
        if (checked.failed()) return failed(checked.reason());
        return {TPdfResult::Status::Cancelled, QString()};
    }
    if (saveFile) {
        if (!saveFile->commit()) return failed(reasonOf(*saveFile));
        return {TPdfResult::Status::Written, QString()};
    }
    if (file->error() != QFileDevice::NoError) return failed(reasonOf(*file));
    file->close();
    if (file->error() != QFileDevice::NoError) return failed(reasonOf(*file));
    return {TPdfResult::Status::Written, QString()};
}
