#include "output/file_writer.h"

#include <QBuffer>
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

// In the same words (and language) as Qt's own file messages.
QString systemReason(int error) {
    return qt_error_string(error);
}

TFileResult failed(const QString& reason) {
    return {TFileResult::Status::Failed, reason};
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
// this, a truncated file would be committed as a success. The PDF engine writes in hundreds of
// small pieces a page; they reach the file in blocks, each checked as it is written, and the
// last when the writing is finished.
class CheckedWrites : public QIODevice {
public:
    explicit CheckedWrites(QFileDevice& file) : m_file(file) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        m_pending.reserve(kBlock);
    }

    // Writes out what is still held back.
    void finish() {
        if (!m_failed && !m_pending.isEmpty()) writeOut(m_pending.constData(), m_pending.size());
        m_pending.clear();
    }

    bool failed() const { return m_failed; }
    const QString& reason() const { return m_reason; }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 length) override {
        if (m_failed) return -1;
        if (m_pending.size() + length > kBlock) {
            if (!m_pending.isEmpty() && !writeOut(m_pending.constData(), m_pending.size()))
                return -1;
            m_pending.clear();
        }
        if (length >= kBlock) return writeOut(data, length) ? length : -1;
        m_pending.append(data, length);
        return length;
    }

private:
    static constexpr qint64 kBlock = 16 * 1024;

    bool writeOut(const char* data, qint64 length) {
        for (qint64 done = 0; done < length;) {
            errno = 0;
            const qint64 written = m_file.write(data + done, length - done);
            if (written <= 0) {
                const int error = errno;
                m_failed = true;
                m_reason = m_file.error() != QFileDevice::NoError ? reasonOf(m_file)
                           : error != 0                           ? systemReason(error)
                                                                  : systemReason(EIO);
                return false;
            }
            done += written;
        }
        return true;
    }

    QFileDevice& m_file;
    QByteArray m_pending;
    bool m_failed = false;
    QString m_reason;
};

// Opens path for writing all or nothing, lets write fill it and keeps what it wrote only when
// it reports Written and every byte reached the disk. A Failed result without a reason takes the
// file's.
TFileResult writeAllOrNothing(const QString& path,
                              const std::function<TFileResult(QIODevice&)>& write) {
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
    TFileResult result = write(checked);
    checked.finish();
    // A write that did not go through outweighs both success and a cancel.
    if (checked.failed() && result.status != TFileResult::Status::Failed)
        result = failed(checked.reason());
    if (!result.written()) {
        if (saveFile) saveFile->cancelWriting();  // the temporary file goes, the target stays
        if (result.status == TFileResult::Status::Failed && result.reason.isEmpty())
            result.reason = reasonOf(*file);
        return result;
    }
    if (saveFile) {
        if (!saveFile->commit()) return failed(reasonOf(*saveFile));
        return {TFileResult::Status::Written, QString()};
    }
    if (file->error() != QFileDevice::NoError) return failed(reasonOf(*file));
    file->close();
    if (file->error() != QFileDevice::NoError) return failed(reasonOf(*file));
    return {TFileResult::Status::Written, QString()};
}

void setUpWriter(QPdfWriter& writer, const QPageSize& paper) {
    writer.setResolution(kPdfResolution);
    // The writer's own margins stay, so the sheet keeps clear of the paper's edge.
    writer.setPageSize(paper);
    writer.setPageOrientation(QPageLayout::Landscape);
}

}  // namespace

QPageLayout PdfPageLayout(const QPageSize& paper) {
    QBuffer nowhere;
    QPdfWriter writer(&nowhere);
    setUpWriter(writer, paper);
    return writer.pageLayout();
}

TPdfResult WritePdfFile(const QString& path, const QString& title,
                        const std::function<bool(QPainter&, QPdfWriter&)>& paintPages,
                        const QPageSize& paper) {
    return writeAllOrNothing(path, [&](QIODevice& device) -> TFileResult {
        QPdfWriter writer(&device);
        setUpWriter(writer, paper);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Oxtavel"));
        QPainter painter;
        if (!painter.begin(&writer)) return failed(QString());
        const bool painted = paintPages(painter, writer);
        painter.end();
        return {painted ? TFileResult::Status::Written : TFileResult::Status::Cancelled, QString()};
    });
}

TFileResult WriteWholeFile(const QString& path, const QByteArray& bytes) {
    return writeAllOrNothing(path, [&](QIODevice& device) -> TFileResult {
        // A short write is recorded by the device and turns the result into a failure.
        device.write(bytes);
        return {TFileResult::Status::Written, QString()};
    });
}
