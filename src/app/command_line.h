#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <optional>

#include "model/class_set.h"
#include "model/settings_file.h"

// The program's command line as a plan: what one run does, read and checked whole before
// anything is made, and the one message that refuses a wrong command line. Every text it
// prints is Japanese, as the window speaks; every argument it echoes goes through ShownText.

// Exit codes: 1 when the sheet could not be made or written or the display could not be
// opened, 2 for a wrong command line (also a settings file or --set that cannot be used).
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The file written instead of opening the window when there is no display.
inline constexpr QStringView kDefaultPdf = u"worksheet.pdf";

enum class TCommandAction {
    OpenWindow,           // the worksheet window
    WriteSheetPdf,        // one sheet to pdfPath
    WriteClassSetPdf,     // the class set classSet to pdfPath
    ReadScan,             // the scanFiles, each page's line; cut-outs to cropsDir, answers read
                          // to readingsCsv
    GradeWindow,          // the grading window on the scanFiles
    WriteGradingReports,  // from gradingFile: reportPdf, reportCsv, returnsPdf (those named)
    PrintHelp,
    PrintVersion,
};

// What one run does. The settings apply to the window or to the sheets written, before
// anything is drawn.
struct TCommandPlan {
    TCommandAction action = TCommandAction::OpenWindow;
    QString pdfPath;
    // Its code is empty when the command line named none: a new one is made when it is written.
    TClassSetRequest classSet{1, TAnswerPlacement::None, QString()};
    QString settingsFile;  // read into settings; empty: none
    QStringList scanFiles;
    QString cropsDir;     // empty: no cut-outs written
    QString readingsCsv;  // empty: no answers read
    QString gradingFile;
    // The class list named (--roster), read once: into classSet.pupils for a set, into roster
    // for a grading.
    QString rosterFile;
    std::optional<TClassList> roster;
    QString reportPdf;  // empty: not written
    QString reportCsv;
    QString returnsPdf;
    // All the settings the run sets: the file's, then the --set ones over them. They are applied
    // as a teacher would give them: the file as it was saved, then the --set ones as a change of
    // their own, so that the panel's corrections run for them as after clicks.
    TSettingsChange settings;
    TSettingsChange fileSettings;
    TSettingsChange setSettings;

    // The files this run reads and those it writes, as named; none may be one of the other.
    QStringList inputs() const;
    QStringList outputs() const;
};

// A command line that cannot be followed: one line without the program's name.
struct TCommandLineError {
    QString message;
    // A wrong option or value: a second line points to --help. Not for a settings file or a
    // --set, whose line already says what to write.
    bool pointToHelp = true;
    int exitCode = kExitUsage;
};

struct TCommandLine {
    TCommandPlan plan;
    std::optional<TCommandLineError> error;

    bool ok() const { return !error; }
};

// Reads a settings file into *change; returns the one line for the teacher that says why it
// cannot be used, or an empty text. The program reads them as the window does
// (ReadSettingsFile, worksheet/settings_io.h); this library links no window.
using TSettingsFileReader = std::function<QString(const QString& path, TSettingsChange* change)>;

// What reading the command line needs besides the arguments.
struct TCommandLineEnvironment {
    // A window system is there (DISPLAY or WAYLAND_DISPLAY); without one, a run that would open
    // the window writes kDefaultPdf in the current folder instead.
    bool display = false;
    TSettingsFileReader readSettingsFile;  // needed once a settings file is named
};

// arguments as main gets them, the program's name first.
TCommandLine ParseCommandLine(const QStringList& arguments,
                              const TCommandLineEnvironment& environment);

// What the program prints, each ending in a newline.
QString HelpText();
QString VersionText();
// A message of the program for standard error: the one "oxtavel: " before it and a newline
// after. Every line of it goes through ShownText, so that no control character of a file's name
// or a file's content that a message quotes reaches the terminal.
QString ProgramMessageText(const QString& message);
// A refused command line, for standard error: "oxtavel: …" and, where it helps, where to look.
QString CommandLineErrorText(const TCommandLineError& error);
// What was written, for standard output; a script finds the path after "を " and a set's code
// after "セット ".
QString SheetWrittenText(const QString& path);
QString ClassSetWrittenText(const TClassSetRequest& set, const QString& path);
// A file that could not be written, with the system's reason: the message, and its line for
// standard error.
QString CannotWriteMessage(const QString& path, const QString& reason);
QString CannotWriteText(const QString& path, const QString& reason);
// The display that could not be opened, for standard error.
QString DisplayFailureText(const QString& display);

// Writes text as its UTF-8 bytes, all of them, whatever characters it holds.
void WriteText(std::FILE* stream, const QString& text);
