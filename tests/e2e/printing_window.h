#pragma once

// The real program's window in a private X server, printing to a private CUPS scheduler whose
// default queue "PDF" is cups-pdf: the set-up the printing tests share. cups-pdf writes into a
// folder of this user that other runs share, so a lock is held for the whole test, a run's jobs
// are told apart by their job numbers, and only this run's PDFs are removed afterwards (when the
// test passed).

#include <gtest/gtest.h>
#include <QDir>
#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>

#include "e2e_support.h"
#include "private_cups.h"

namespace e2e {

inline const QString kPdfQueue = QStringLiteral("PDF");
inline constexpr int kPrintedPdfTimeout = 120'000;  // ms from the print to the finished PDF

class PrintingWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Waits for the scheduler to finish this run's first job and for cups-pdf to finish its PDF;
    // empty at the timeout.
    QString waitForJobPdf();

    QLockFile m_lock{testcups::userLockPath(QStringLiteral("cups-pdf"))};
    std::unique_ptr<testcups::PrivateCups> m_cups;
    QDir m_outDir;
    bool m_outDirExisted = true;
    QStringList m_ownPdfs;
    std::unique_ptr<XServer> m_x;
    std::unique_ptr<ProgramWindow> m_program;
};

}  // namespace e2e
