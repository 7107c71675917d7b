#pragma once

#include "app/command_line.h"

class TFormOxtavel;

// What main does once the command line is read: bringing up the window system, writing the
// plan's files, and the window's run.

// What the command line is read against: whether there is a display, and settings files read
// as the window reads them.
TCommandLineEnvironment ProgramEnvironment();

// While the window system comes up, Qt's messages are held back: if it cannot, Qt would abort
// with a page about platform plugins; one plain line says what happened instead (exit 1).
void HoldStartupMessages();
// The window system is up: what was held back is said after all.
void ReleaseStartupMessages();

// Writes the plan's file from the form's settings and says where it went, or why it could not,
// in one line. Returns the exit code.
int WriteOutputs(TFormOxtavel& form, TCommandPlan plan);

// Reads the plan's scan files and prints what each page is and a summary; writes the cut-outs
// when asked. Returns 0 when every page was read, 1 when some were not.
int ReadScanFiles(const TCommandPlan& plan);

// Writes the reports the plan names from its grading file, saying where each went; never over a
// scan file the grading reads. Returns 0, or 1 when the grading file or a report could not be
// used or written (nothing is then left half-written).
int WriteGradingReports(const TCommandPlan& plan);

// Shows the window until it is closed. Returns the exit code.
int RunWindow(TFormOxtavel& form);
