/*
 * Turns the program's arguments into one plan of what to do, or one error, and builds the texts
 * for help, errors and results. ParseCommandLine splits the arguments into a Given, refuses
 * options that do not belong together, and then lets the reader for grading, scanning or sheet
 * making fill the plan. The helpers that check return an empty optional to go on, and the first
 * error ends the parsing. A plan's action decides which outputs it has, so it must be set before
 * the check that no output replaces an input. The table kOptions serves both the splitter and the
 * help, so that an option is described in one place.
 */
#include "app/command_line.h"

#include <QDir>
#include <QFileInfo>
#include <array>
#include <vector>

#include "model/set_code.h"
#include "model/setting_table.h"
#include "model/user_text.h"

namespace {

// A path stands whole in a message, so that a script can find the file; a path longer than any
// the system accepts (characters) is cut all the same.
constexpr int kShownPathChars = 4096;
// A message quotes a path or two and a reason that may hold one (characters).
constexpr int kShownMessageChars = 4 * kShownPathChars;
// The help's lines are wrapped at this many terminal columns (a kanji takes two).
constexpr int kHelpColumns = 80;

// The values are used as indexes into Given's arrays and into kOptions, so the enumerators and the
// table's rows must keep the same order.
enum class TOption {
    Help,
    HelpAll,
    Version,
    Pdf,
    Sheets,
    Answers,
    Code,
    ScanMarks,
    Roster,
    Settings,
    Set,
    Scan,
    Crops,
    Readings,
    Grade,
    Grading,
    Report,
    Csv,
    Returns
};
// Counted from the last enumerator, so an option added after Returns must be named here instead. A
// row forgotten in kOptions would still compile: the array would end in an empty row whose option
// is Help.
constexpr int kOptionCount = int(TOption::Returns) + 1;

// One option: its names, the name of its value (empty: it takes none) and its line in --help.
struct OptionRow {
    // The index under which splitArguments stores what was given for this row.
    TOption option;
    QStringView shortNames;  // one character each
    QStringView longName;
    QStringView valueName;
    QStringView help;
};

// The options, in --help's order. The short name "?" is Qt's old alias of -h, read but not shown.
constexpr std::array<OptionRow, kOptionCount> kOptions{{
    {TOption::Help, u"h?", u"help", u"", u"この説明を表示して終わります。"},
    {TOption::HelpAll, u"", u"help-all", u"", u"この説明を表示して終わります（--help と同じ）。"},
    {TOption::Version, u"v", u"version", u"", u"バージョンを表示して終わります。"},
    {TOption::Pdf, u"", u"pdf", u"file",
     u"プリント 1 枚を横向きの PDF ページとして <file> に書き出して終わります。"
     u"印刷はしません。"},
    {TOption::Sheets, u"", u"sheets", u"n",
     u"--pdf と一緒に: 違うプリント <n> 枚（1～100）のセットを、"
     u"1 枚 1 ページで書き出します。"},
    {TOption::Answers, u"", u"answers", u"keys",
     u"--pdf と一緒に: 解答のページ。none（なし、指定しないとき）、"
     u"each（各シートの次）、end（最後にまとめて）、only（解答だけ）のどれかです。"},
    {TOption::Code, u"", u"code", u"code",
     u"--pdf と一緒に: 前に作ったセットのセット番号（6 文字）。"
     u"同じプリントと解答がもう一度できます。"
     u"指定しないと新しい番号が付き、書き出したあとに表示されます。"},
    {TOption::ScanMarks, u"", u"scan-marks", u"yes|no",
     u"--pdf と一緒に: セットの各ページに採点用の印（QR コードと四すみの小さな四角）を"
     u"付けるか（yes、指定しないとき）、付けないか（no）。印があるとスキャンを読み込めます。"},
    {TOption::Roster, u"", u"roster", u"file",
     u"--pdf と一緒に: 名簿 <file>（1 列目が出席番号、2 列目が名前の CSV。UTF-8 か Shift_JIS）の"
     u"子ども一人に 1 枚ずつ、名前入りのプリントを作ります。枚数は名簿の人数です"
     u"（--sheets はいりません）。採点の画面を開くとき（--grade）は、結果に名前を出します。"},
    {TOption::Settings, u"", u"settings", u"file",
     u"設定ファイル <file>（画面の「設定を保存」で作るもの）のとおりに"
     u"パネルを設定してから、プリントを作ります。画面でも --pdf でも使えます。"},
    // A no-break space keeps the example on one line.
    {TOption::Set, u"", u"set", u"key=value",
     u"設定を一つ変えます。--settings のあとに、指定した順に使われ、"
     u"何度でも指定できます。<key> は {keys} のどれかです（例: --set\u00A0step=10）。"},
    {TOption::Scan, u"", u"scan", u"file",
     u"スキャンした PDF や画像（PNG、JPEG、TIFF）を読み、ページごとに何が読めたかを 1 行ずつ"
     u"表示して終わります。ファイルはいくつでも続けて書けます（例: --scan\u00A0a.pdf\u00A0b.pdf）。"
     u"すべて読めれば 0、読めないページがあれば 1 で終わります。"},
    {TOption::Crops, u"", u"crops", u"dir",
     u"--scan と一緒に: 答えを書く欄を切り抜いた画像（PNG）を <dir> に書き出します。"
     u"名前はセット番号_シート_問題で、cm と mm の二つの欄は a と b です"
     u"（例: 7K2MQX_12_3a.png）。"},
    {TOption::Readings, u"", u"readings", u"file",
     u"--scan と一緒に: 生徒が書いた答えの数字を読み取り、答えごとに 1 行の CSV（UTF-8）を"
     u" <file> に書き出します。列はファイル、ページ、セット番号、シート、問題、読み取った数字、"
     u"確からしさ（0～1）、判定で、判定は correct（正答）、end（まちがい例）、wrong（誤答）、"
     u"unsure（要確認）、empty（無回答）のどれかです。採点の手がかりで、決めるのは先生です。"},
    {TOption::Grade, u"", u"grade", u"file",
     u"スキャンした PDF や画像を読み、採点の画面を開きます。ファイルはいくつでも続けて書けます。"
     u"前に採点したスキャンなら、続きから始まります。"},
    {TOption::Grading, u"", u"grading", u"file",
     u"採点のファイル <file>（スキャンの横にできる .grading.json）から、--report、--csv、"
     u"--returns の書き出す先に結果を書いて終わります。画面は開きません。"},
    {TOption::Report, u"", u"report", u"file",
     u"--grading と一緒に: クラスの結果（点数の表、問題ごとの正答率、まちがい例、点数のグラフ）"
     u"を 1 ページの PDF で <file> に書き出します。"},
    {TOption::Csv, u"", u"csv", u"file",
     u"--grading と一緒に: シートごとの〇×と点数を CSV（UTF-8、表計算ソフトでそのまま開けます）"
     u"で <file> に書き出します。"},
    {TOption::Returns, u"", u"returns", u"file",
     u"--grading と一緒に: 生徒に返すページ（スキャンに赤の〇×、正しい答え、点数）を"
     u"PDF で <file> に書き出します。"},
}};

// Stands in the usage line and again as the name in the help's list of arguments.
constexpr QStringView kPositionalName = u"[file]";
constexpr QStringView kPositionalHelp = u"開く設定ファイル。--settings <file> と同じです。";

// An option's line in --help; the keys --set takes come from the settings table, where every
// setting is declared.
QString optionHelp(const OptionRow& row) {
    // Runs for each row, though only the help of --set holds {keys}; the other texts come back
    // unchanged.
    QStringList keys;
    for (const TSettingRow& setting : SettingTable()) keys << setting.key.toString();
    return row.help.toString().replace(QStringLiteral("{keys}"), keys.join(QStringLiteral(", ")));
}

// For arguments quoted as they were typed; file names go through shownPath, which makes them
// absolute and sets its own length limit.
QString shown(const QString& argument) {
    return ShownText(argument);
}
QString shownPath(const QString& path) {
    // The path is made absolute, so that a bare "out.pdf" is shown with its folder; the file need
    // not exist for this.
    return ShownText(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), kShownPathChars);
}

// The options as given: for each, whether it was given and its values in order.
struct Given {
    // Both arrays are indexed by TOption. A switch such as --help only marks set; an option with a
    // value also appends to values, once for each time it is given.
    std::array<QStringList, kOptionCount> values;
    std::array<bool, kOptionCount> set{};
    QStringList positional;

    bool isSet(TOption o) const { return set[std::size_t(o)]; }
    const QStringList& valuesOf(TOption o) const { return values[std::size_t(o)]; }
    // The last value given counts, as for every option that takes one value.
    QString value(TOption o) const {
        // Empty both when the option was not given and when its value is empty, as in "--pdf=";
        // isSet tells the two apart.
        return valuesOf(o).isEmpty() ? QString() : valuesOf(o).last();
    }
};

// For a wrong use of the options: the true makes CommandLineErrorText add the line that points to
// --help. Errors about a file's content are built directly, with false.
TCommandLineError usage(const QString& message) {
    return {message, true, kExitUsage};
}

// The arguments split into options and their values, and the other arguments, as Qt's parser
// splits them: "--name value" or "--name=value", short switches alone or together ("-hv"),
// "--" before arguments that are no options, "-" alone as an argument.
std::optional<TCommandLineError> splitArguments(const QStringList& arguments, Given* given) {
    bool optionsEnded = false;
    // Starts at 1, since the first argument is the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // An empty argument does not start with "-" either, so it lands among the positional ones;
        // the readers refuse it later as an empty file name.
        if (optionsEnded || argument == u"-" || !argument.startsWith(u'-')) {
            given->positional << argument;
            continue;
        }
        // Only the first "--" is dropped; after it even "--pdf" is a plain argument.
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }
        if (argument.startsWith(u"--")) {
            const qsizetype equals = argument.indexOf(u'=');
            // For "--pdf=a.pdf" the "=" is at 5, so 3 characters from position 2 give "pdf";
            // without "=" the length -1 takes the rest.
            const QString name = argument.mid(2, equals < 0 ? -1 : equals - 2);
            const OptionRow* row = nullptr;
            for (const OptionRow& r : kOptions)
                if (r.longName == name) row = &r;
            const QString written = shown(QStringLiteral("--") + name);
            if (!row)
                return usage(QStringLiteral("「%1」というオプションはありません。").arg(written));
            const std::size_t index = std::size_t(row->option);
            given->set[index] = true;
            if (row->valueName.isEmpty()) {
                // Refuses "--help=x", whose value would otherwise be lost without a word.
                if (equals >= 0)
                    return usage(QStringLiteral("%1 は値をとりません。「%1」とだけ書いてください。")
                                     .arg(written));
                continue;
            }
            if (equals >= 0) {
                // Only the first "=" separates, so "--set=step=10" keeps "step=10" as its value.
                // "--pdf=" stores an empty string, which the later checks refuse.
                given->values[index] << argument.mid(equals + 1);
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken whatever it looks like: "--pdf --help" names a file
                // "--help". Moving i past it keeps it from being read again as an option.
                given->values[index] << arguments.at(++i);
            } else {
                return usage(
                    QStringLiteral("%1 のあとに値がありません。「%1 <%2>」の形で書いてください。")
                        .arg(written, row->valueName.toString()));
            }
            continue;
        }
        // Each letter is a switch of its own, so "-hv" marks both Help and Version. No row has
        // both a short name and a value; this loop would mark such an option as given without
        // storing a value for it.
        for (const QChar c : QStringView(argument).mid(1)) {
            const OptionRow* row = nullptr;
            for (const OptionRow& r : kOptions)
                if (r.shortNames.contains(c)) row = &r;
            if (!row)
                return usage(QStringLiteral("「%1」というオプションはありません。")
                                 .arg(shown(QStringLiteral("-") + c)));
            given->set[std::size_t(row->option)] = true;
        }
    }
    return std::nullopt;
}

// The file a path names, to tell two names of one file: the canonical path where the file exists
// (symbolic links, "." and ".." resolved), otherwise the clean absolute one.
QString fileIdentity(const QString& path) {
    // canonicalFilePath is empty for a file that does not exist, as an output often does not
    // before it is written; the cleaned absolute path then stands in, so "out.pdf" and "./out.pdf"
    // still agree.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// A file this run would write over one it reads: a teacher's settings file replaced by a PDF.
std::optional<TCommandLineError> outputOverInput(const TCommandPlan& plan) {
    // Needs the plan's action and file names to be filled in already. A plan without outputs, such
    // as one that opens a window, passes at once.
    for (const QString& output : plan.outputs())
        for (const QString& input : plan.inputs())
            if (fileIdentity(output) == fileIdentity(input))
                return TCommandLineError{
                    // The kind of file (%3) is found by comparing the input with the plan's fields
                    // in turn; what matches none of them is the settings file.
                    QStringLiteral("書き出す先 %1 は、読み込む%3 %2 と同じファイルです。"
                                   "%3を消さないよう、書き出す先に別の名前を指定して"
                                   "ください。")
                        .arg(shownPath(output), shownPath(input),
                             input == plan.gradingFile  ? QStringLiteral("採点のファイル")
                             : input == plan.rosterFile ? QStringLiteral("名簿")
                             : plan.scanFiles.contains(input) ? QStringLiteral("スキャン")
                                                              : QStringLiteral("設定ファイル")),
                    false, kExitUsage};
    return std::nullopt;
}

// The class list --roster names, read and checked whole: the one message that refuses it.
std::optional<TCommandLineError> readRoster(const Given& given, TClassList* list) {
    // The file is read during parsing, so a roster that cannot be used stops the run before
    // anything is written. The caller's list is only touched when the reading succeeded.
    TClassListRead read = ReadClassListFile(given.value(TOption::Roster));
    if (!read.list) return TCommandLineError{read.error, false, kExitUsage};
    *list = std::move(*read.list);
    return std::nullopt;
}

// The class set's options, checked; a plain --pdf stays one plain sheet.
std::optional<TCommandLineError> readClassSet(const Given& given, TClassSetRequest* set) {
    // Each part changes only its own fields, so an option that was not given leaves the request's
    // default in place.
    if (given.isSet(TOption::Sheets)) {
        bool number = false;
        const QString value = given.value(TOption::Sheets);
        // toInt clears number for text such as "3a" and for a value too large for an int, so both
        // are refused together with numbers outside the range.
        set->sheets = FoldTypedText(value).toInt(&number);
        if (!number || set->sheets < kMinSheets || set->sheets > kMaxSheets)
            return usage(QStringLiteral("--sheets には %1 から %2 までの整数を指定してください"
                                        "（「%3」は使えません）。")
                             .arg(kMinSheets)
                             .arg(kMaxSheets)
                             .arg(shown(value)));
    }
    if (given.isSet(TOption::Answers)) {
        const QString value = given.value(TOption::Answers);
        const std::optional<TAnswerPlacement> answers =
            AnswerPlacementFromName(FoldTypedText(value));
        if (!answers)
            return usage(QStringLiteral("--answers には none、each、end、only のどれかを指定して"
                                        "ください（「%1」は使えません）。")
                             .arg(shown(value)));
        set->answers = *answers;
    }
    if (given.isSet(TOption::Code)) {
        const QString value = given.value(TOption::Code);
        // The plan gets the code as ParseSetCode returns it, while the error quotes what was
        // typed.
        const std::optional<QString> code = ParseSetCode(value);
        if (!code)
            return usage(QStringLiteral("--code「%1」はセット番号ではありません。%2。")
                             .arg(shown(value), SetCodeRule()));
        set->code = *code;
    }
    // Comes after --sheets, so that the two counts can be compared: with 28 pupils, --sheets 28 is
    // accepted and --sheets 30 refused. Without --sheets the roster alone sets the number.
    if (given.isSet(TOption::Roster)) {
        TClassList list;
        if (std::optional<TCommandLineError> error = readRoster(given, &list)) return error;
        const int pupils = int(list.pupils.size());
        if (given.isSet(TOption::Sheets) && set->sheets != pupils)
            return usage(QStringLiteral("--sheets %1 と名簿の人数（%2 人）が違います。名簿を使う"
                                        "ときは、--sheets を指定しなくても一人 1 枚になります。")
                             .arg(set->sheets)
                             .arg(pupils));
        set->sheets = pupils;
        set->pupils = std::move(list.pupils);
    }
    if (given.isSet(TOption::ScanMarks)) {
        const QString value = FoldTypedText(given.value(TOption::ScanMarks));
        // Compares the folded text but quotes the typed one. Past this check the value is yes or
        // no, so the comparison below decides it fully.
        if (value != u"yes" && value != u"no")
            return usage(QStringLiteral("--scan-marks には yes か no を指定してください"
                                        "（「%1」は使えません）。")
                             .arg(shown(given.value(TOption::ScanMarks))));
        set->scanMarks = value == u"yes";
    }
    return std::nullopt;
}

// A scan to read: its files (--scan's value and every argument after the options), and where
// the cut-outs go. It reads scans only: no sheet is made and no settings are used.
std::optional<TCommandLineError> readScan(const Given& given, TCommandPlan* plan) {
    // These belong to making sheets and would have no effect here, so they are refused rather than
    // ignored.
    for (const TOption other : {TOption::Pdf, TOption::Settings, TOption::Set})
        if (given.isSet(other))
            return usage(
                QStringLiteral("--scan は --pdf、--settings、--set と一緒には使えません。"
                               "スキャンを読むときは、読むファイルだけを指定してください。"));
    plan->action = TCommandAction::ReadScan;
    // All values of --scan come first, then the plain arguments, wherever they stood: "c.pdf
    // --scan a.pdf" is read as a.pdf, c.pdf.
    plan->scanFiles = given.valuesOf(TOption::Scan) + given.positional;
    // The list has at least one entry, since --scan was given with a value; an entry can still be
    // empty, from "--scan=" or an empty argument.
    for (const QString& file : plan->scanFiles)
        if (file.isEmpty())
            return usage(QStringLiteral("--scan には読み込むファイルの名前を指定してください。"));
    if (given.isSet(TOption::Crops)) {
        plan->cropsDir = given.value(TOption::Crops);
        if (plan->cropsDir.isEmpty())
            return usage(QStringLiteral(
                "--crops には切り抜いた画像を書き出すフォルダの名前を指定してください。"));
    }
    if (given.isSet(TOption::Readings)) {
        plan->readingsCsv = given.value(TOption::Readings);
        if (plan->readingsCsv.isEmpty())
            return usage(QStringLiteral(
                "--readings には読み取った答えを書き出す CSV ファイルの名前を指定してください。"));
    }
    return std::nullopt;
}

// A grading: the scan to grade in the window, or a grading file and the reports to write from
// it. No sheet is made and no settings are used.
std::optional<TCommandLineError> readGrading(const Given& given,
                                             const TCommandLineEnvironment& environment,
                                             TCommandPlan* plan) {
    for (const TOption other : {TOption::Pdf, TOption::Settings, TOption::Set})
        if (given.isSet(other))
            return usage(
                QStringLiteral("--grade と --grading は --pdf、--settings、--set と一緒には"
                               "使えません。"));
    // ParseCommandLine has already refused --grade together with --grading, so whatever passes
    // this branch is a --grading run.
    if (given.isSet(TOption::Grade)) {
        plan->action = TCommandAction::GradeWindow;
        if (given.isSet(TOption::Roster)) {
            // The optional is filled before the reading so that readRoster has a list to write
            // into; without --roster it stays empty.
            plan->roster.emplace();
            if (std::optional<TCommandLineError> error = readRoster(given, &*plan->roster))
                return error;
        }
        // The same order as in readScan: the option's values, then the plain arguments.
        plan->scanFiles = given.valuesOf(TOption::Grade) + given.positional;
        for (const QString& file : plan->scanFiles)
            if (file.isEmpty())
                return usage(
                    QStringLiteral("--grade には採点するスキャンのファイル名を指定して"
                                   "ください。"));
        // Tested after the file names, so a mistake in them is reported first. The arguments
        // themselves are in order here, so the exit code is kExitFailure, not kExitUsage.
        if (!environment.display)
            return TCommandLineError{
                QStringLiteral("--grade は採点の画面を開きますが、ディスプレイがありません。"
                               "画面のあるところで使ってください。"),
                false, kExitFailure};
        return std::nullopt;
    }
    // Unlike --scan and --grade, this mode takes no further files after its option.
    if (!given.positional.isEmpty())
        return usage(QStringLiteral("「%1」は使えない引数です。--grading のファイルは一つです。")
                         .arg(shown(given.positional.constFirst())));
    // Must be set before outputs() is called below, because outputs() lists the report files only
    // for this action.
    plan->action = TCommandAction::WriteGradingReports;
    plan->gradingFile = given.value(TOption::Grading);
    plan->reportPdf = given.value(TOption::Report);
    plan->reportCsv = given.value(TOption::Csv);
    plan->returnsPdf = given.value(TOption::Returns);
    if (plan->gradingFile.isEmpty())
        return usage(
            QStringLiteral("--grading には採点のファイル（.grading.json）の名前を指定して"
                           "ください。"));
    if (plan->outputs().isEmpty())
        return usage(
            QStringLiteral("--grading には書き出す先を --report、--csv、--returns の"
                           "どれかで指定してください。"));
    // Catches "--report= --csv=a.csv": outputs() leaves out empty names and so is not empty, and
    // the report would be dropped without a message.
    for (const TOption option : {TOption::Report, TOption::Csv, TOption::Returns})
        if (given.isSet(option) && given.value(option).isEmpty())
            return usage(QStringLiteral("--%1 には書き出すファイルの名前を指定してください。")
                             .arg(kOptions[std::size_t(option)].longName));
    // Compares each pair once by the file it names, so --report a.pdf with --returns ./a.pdf is
    // refused instead of one PDF replacing the other.
    const QStringList outputs = plan->outputs();
    for (qsizetype i = 0; i < outputs.size(); ++i)
        for (qsizetype j = i + 1; j < outputs.size(); ++j)
            if (fileIdentity(outputs[i]) == fileIdentity(outputs[j]))
                return usage(QStringLiteral("書き出す先 %1 が二度指定されています。それぞれ別の"
                                            "ファイルを指定してください。")
                                 .arg(shownPath(outputs[i])));
    return std::nullopt;
}

// The settings file's settings, then each --set's in order: all checked before any is used.
std::optional<TCommandLineError> readSettings(const Given& given,
                                              const TCommandLineEnvironment& environment,
                                              TCommandPlan* plan) {
    if (!plan->settingsFile.isEmpty()) {
        // The reading is the caller's function: it fills fileSettings and returns an empty text,
        // or returns the message to show.
        const QString error = environment.readSettingsFile(plan->settingsFile, &plan->fileSettings);
        if (!error.isEmpty()) return TCommandLineError{error, false, kExitUsage};
        // fileSettings keeps what the file said; settings starts as a copy of it and then takes
        // the --set changes as well.
        plan->settings = plan->fileSettings;
    }
    // Goes through the assignments in the order given and stops at the first that cannot be
    // parsed. The caller must then look at the error and not use the plan, which may be partly
    // filled.
    for (const QString& assignment : given.valuesOf(TOption::Set)) {
        const TSettingsParse parsed = ParseSettingAssignment(assignment);
        if (!parsed.ok())
            return TCommandLineError{
                SettingsErrorText(QStringLiteral("--set ") + shown(assignment), *parsed.error),
                false, kExitUsage};
        // Merged twice on purpose: settings holds file and --set together, setSettings only what
        // --set changed.
        plan->settings.mergeFrom(parsed.change);
        plan->setSettings.mergeFrom(parsed.change);
    }
    return std::nullopt;
}

// Terminal columns of a character: two for the wide East Asian ones.
int columnsOf(char32_t c) {
    // The hiragana あ (U+3042) lies in the second range and takes two columns. The full-width range
    // stops at U+FF60, since the half-width katakana after it take one.
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
    return wide ? 2 : 1;
}

// Punctuation that never starts a line, and brackets that never end one.
bool closesLine(char32_t c) {
    // A QChar holds one UTF-16 unit, so a larger code point is ruled out before the conversion;
    // the list has none of them.
    return c <= 0xFFFF && QStringView(u"、。，．）」』：！？:,.;)!?").contains(QChar(c));
}
// The counterpart of closesLine: wrapped asks it about the character before a possible break, and
// closesLine about the one after.
bool opensLine(char32_t c) {
    return c <= 0xFFFF && QStringView(u"（「『(").contains(QChar(c));
}

// Written where an option and its value must stay on one line; shown as a space.
constexpr char32_t kNoBreakSpace = 0xA0;

// text in lines of at most width columns: a line may break at a space or beside a wide
// character, never inside a word of Latin letters, and never before an option ("-…"), so that
// no wrapped line looks like an option of its own.
QStringList wrapped(QStringView text, int width) {
    // A run of text that is never split. wrapped first cuts the text into such pieces and then
    // fills the lines with them; afterSpace remembers that a space stood before the piece.
    struct Piece {
        QString text;
        int columns = 0;
        bool afterSpace = false;
    };
    std::vector<Piece> pieces;
    bool space = false;
    char32_t previous = 0;
    // Goes by code points, so a character outside the basic plane is measured once and not as two
    // halves.
    for (const char32_t c : text.toUcs4()) {
        // A space is only noted here and written later, if at all; several in a row count as one,
        // and one at the text's end disappears.
        if (c == u' ') {
            space = true;
            continue;
        }
        // Overrides a possible break: on either side of a no-break space, and between a space and
        // a "-", so an option stays on the line of the word before it.
        const bool glued = c == kNoBreakSpace || previous == kNoBreakSpace || (space && c == u'-');
        const bool wideBeside = columnsOf(c) == 2 || columnsOf(previous) == 2;
        // In "です。次" a break may come before す and before 次, but not before 。, which gives the
        // pieces で, す。 and 次. Latin letters side by side need a space to break.
        const bool breaks = space || (wideBeside && !closesLine(c) && !opensLine(previous));
        if (pieces.empty() || (breaks && !glued)) {
            pieces.push_back({QString(), 0, space});
        } else if (space) {
            // Reached with a space only when the character is glued, so the space becomes part of
            // the piece and counts in its width.
            pieces.back().text += u' ';
            pieces.back().columns += 1;
        }
        // The no-break space is written as a plain one, but previous keeps the original, so that
        // the next character is glued too.
        const char32_t shown = c == kNoBreakSpace ? char32_t(u' ') : c;
        pieces.back().text += QString::fromUcs4(&shown, 1);
        pieces.back().columns += columnsOf(c);
        space = false;
        previous = c;
    }
    // Begins with one empty line, so that last() is valid from the start; an empty text comes back
    // as that one line.
    QStringList lines{QString()};
    int columns = 0;
    for (const Piece& piece : pieces) {
        // The space before a piece is written only inside a line; at a line's start it is dropped.
        const int gap = piece.afterSpace && columns > 0 ? 1 : 0;
        // With a width of 10, 8 columns used and a piece of 2 after a space, 8 + 1 + 2 = 11 starts
        // a new line. Testing columns > 0 keeps a piece wider than the line from leaving an empty
        // line before it.
        if (columns > 0 && columns + gap + piece.columns > width) {
            lines << QString();
            columns = 0;
        } else if (gap > 0) {
            lines.last() += u' ';
            columns += 1;
        }
        lines.last() += piece.text;
        columns += piece.columns;
    }
    return lines;
}

QString optionNames(const OptionRow& row) {
    QString names;
    for (const QChar c : row.shortNames)
        if (c != u'?') names += QStringLiteral("-%1, ").arg(c);
    names += QStringLiteral("--") + row.longName.toString();
    if (!row.valueName.isEmpty()) names += QStringLiteral(" <%1>").arg(row.valueName);
    return names;
}

}  // namespace

// Lists only names that are set, so outputOverInput never compares an empty one, which would stand
// for no file.
QStringList TCommandPlan::inputs() const {
    QStringList files = scanFiles;
    if (!settingsFile.isEmpty()) files << settingsFile;
    if (!gradingFile.isEmpty()) files << gradingFile;
    if (!rosterFile.isEmpty()) files << rosterFile;
    return files;
}

// Depends on action, so it gives the right files only once action is set. Help, version and the
// two windows write nothing and give an empty list.
QStringList TCommandPlan::outputs() const {
    if (action == TCommandAction::WriteGradingReports) {
        QStringList files;
        for (const QString& file : {reportPdf, reportCsv, returnsPdf})
            if (!file.isEmpty()) files << file;
        return files;
    }
    // Only the CSV file is listed; cropsDir names a folder.
    if (action == TCommandAction::ReadScan)
        return readingsCsv.isEmpty() ? QStringList() : QStringList{readingsCsv};
    const bool writes =
        action == TCommandAction::WriteSheetPdf || action == TCommandAction::WriteClassSetPdf;
    return writes ? QStringList{pdfPath} : QStringList();
}

TCommandLine ParseCommandLine(const QStringList& arguments,
                              const TCommandLineEnvironment& environment) {
    TCommandLine result;
    TCommandPlan& plan = result.plan;
    Given given;
    // The assignment stores the error and tests it at once; the same form is used for the steps
    // below.
    if ((result.error = splitArguments(arguments, &given))) return result;
    // One plain argument may be a settings file, so the message quotes the second, at index 1.
    // --scan and --grade take any number of files.
    if (given.positional.size() > 1 && !given.isSet(TOption::Scan) &&
        !given.isSet(TOption::Grade)) {
        result.error = usage(QStringLiteral("「%1」は使えない引数です。オプションなしで指定できる"
                                            "のは設定ファイル一つだけです。")
                                 .arg(shown(given.positional.at(1))));
        return result;
    }
    const bool pdf = given.isSet(TOption::Pdf);
    if (pdf && given.value(TOption::Pdf).isEmpty()) {
        result.error =
            usage(QStringLiteral("--pdf には書き出す PDF ファイルの名前を指定してください。"));
        return result;
    }
    if (given.isSet(TOption::Roster) && !pdf && !given.isSet(TOption::Grade)) {
        result.error = usage(
            QStringLiteral("--roster は「--pdf <file>」か「--grade <file>」と一緒に使います。"));
        return result;
    }
    // Set before any mode's reader runs, so that outputOverInput sees the roster among the inputs;
    // empty when none was given.
    plan.rosterFile = given.value(TOption::Roster);
    // --roster counts only together with --pdf: with --grade it supplies names for the results,
    // and the check below must not refuse it.
    const bool classSet = given.isSet(TOption::Sheets) || given.isSet(TOption::Answers) ||
                          given.isSet(TOption::Code) || given.isSet(TOption::ScanMarks) ||
                          (given.isSet(TOption::Roster) && pdf);
    if (classSet && !pdf) {
        result.error = usage(QStringLiteral(
            "--sheets、--answers、--code、--scan-marks は「--pdf <file>」と一緒に使います。"));
        return result;
    }
    if (given.isSet(TOption::Crops) && !given.isSet(TOption::Scan)) {
        result.error = usage(QStringLiteral("--crops は「--scan <file>」と一緒に使います。"));
        return result;
    }
    if (given.isSet(TOption::Readings) && !given.isSet(TOption::Scan)) {
        result.error = usage(QStringLiteral("--readings は「--scan <file>」と一緒に使います。"));
        return result;
    }
    const bool gradingOutput =
        given.isSet(TOption::Report) || given.isSet(TOption::Csv) || given.isSet(TOption::Returns);
    if (gradingOutput && !given.isSet(TOption::Grading)) {
        result.error = usage(
            QStringLiteral("--report、--csv、--returns は「--grading <file>」と一緒に使います。"));
        return result;
    }
    // Counts how many of the three modes were asked for. With more than one refused, the order of
    // the two branches below does not matter.
    const int readers = int(given.isSet(TOption::Scan)) + int(given.isSet(TOption::Grade)) +
                        int(given.isSet(TOption::Grading));
    if (readers > 1) {
        result.error =
            usage(QStringLiteral("--scan、--grade、--grading は一度に一つだけ使えます。"));
        return result;
    }
    if (given.isSet(TOption::Grade) || given.isSet(TOption::Grading)) {
        // Runs even when help was asked for, so a mistake in these options is reported instead of
        // the help.
        if ((result.error = readGrading(given, environment, &plan))) return result;
        // Replaces the action that readGrading set. Help goes before version, and neither writes a
        // file, so the output check is left to the last branch.
        if (given.isSet(TOption::Help) || given.isSet(TOption::HelpAll))
            plan.action = TCommandAction::PrintHelp;
        else if (given.isSet(TOption::Version))
            plan.action = TCommandAction::PrintVersion;
        else if ((result.error = outputOverInput(plan)))
            return result;
        return result;
    }
    if (given.isSet(TOption::Scan)) {
        if ((result.error = readScan(given, &plan))) return result;
        // The same order as for grading: the scan options must be right first, then help or
        // version may replace the action.
        if (given.isSet(TOption::Help) || given.isSet(TOption::HelpAll))
            plan.action = TCommandAction::PrintHelp;
        else if (given.isSet(TOption::Version))
            plan.action = TCommandAction::PrintVersion;
        else if ((result.error = outputOverInput(plan)))
            return result;
        return result;
    }
    if ((result.error = readClassSet(given, &plan.classSet))) return result;

    // Unlike other options with one value, a repeated --settings is not settled by the last one:
    // two names, given either way, are refused.
    const QStringList settingsFiles = given.valuesOf(TOption::Settings) + given.positional;
    if (settingsFiles.size() > 1) {
        result.error =
            usage(QStringLiteral("設定ファイルは一度に一つだけ指定できます（--settings "
                                 "か、オプションなしのファイル名のどちらか）。"));
        return result;
    }
    if (!settingsFiles.isEmpty() && settingsFiles.constFirst().isEmpty()) {
        result.error =
            usage(QStringLiteral("--settings には設定ファイルの名前を指定してください。"));
        return result;
    }

    // Comes after the checks of the options but before the settings file is opened, so "--help
    // --settings a.json" prints the help even if a.json cannot be read.
    if (given.isSet(TOption::Help) || given.isSet(TOption::HelpAll)) {
        plan.action = TCommandAction::PrintHelp;
        return result;
    }
    if (given.isSet(TOption::Version)) {
        plan.action = TCommandAction::PrintVersion;
        return result;
    }
    // value(0) gives an empty name when there is no settings file, and readSettings then skips the
    // reading.
    plan.settingsFile = settingsFiles.value(0);
    // --pdf always writes a file: a set when one of the set's options was given, else a single
    // sheet. Without --pdf the display decides between the window and a sheet under the default
    // name.
    if (pdf) {
        plan.action = classSet ? TCommandAction::WriteClassSetPdf : TCommandAction::WriteSheetPdf;
        plan.pdfPath = given.value(TOption::Pdf);
    } else if (environment.display) {
        plan.action = TCommandAction::OpenWindow;
    } else {
        plan.action = TCommandAction::WriteSheetPdf;
        plan.pdfPath = kDefaultPdf.toString();
    }
    // Needs settingsFile, action and pdfPath from the lines above, and runs before the settings
    // are read.
    if ((result.error = outputOverInput(plan))) return result;
    result.error = readSettings(given, environment, &plan);
    return result;
}

// The names form a left column as wide as the longest of them, and the help texts are wrapped in
// the room that remains.
QString HelpText() {
    int nameColumns = 0;
    for (const OptionRow& row : kOptions)
        nameColumns = std::max(nameColumns, int(optionNames(row).size()));
    // Two spaces before the names and two after, as entry writes them. The longest, "--scan-marks
    // <yes|no>", has 21 characters, so the indent is 25 and the help gets 80 - 25 = 55 columns.
    const QString indent(2 + nameColumns + 2, u' ');
    const auto entry = [&](const QString& names, QStringView help) {
        // Only the first line stands beside the names; joining with the indent puts the others
        // under its start.
        const QStringList lines = wrapped(help, kHelpColumns - int(indent.size()));
        return QStringLiteral("  ") + names.leftJustified(nameColumns) + QStringLiteral("  ") +
               lines.join(u'\n' + indent) + u'\n';
    };
    QString text = QStringLiteral("使い方: oxtavel [オプション] %1\n").arg(kPositionalName);
    text +=
        wrapped(QStringLiteral("長さを測る学習プリントを作ります。オプションなしでは学習プリントの"
                               "画面を開きます。ディスプレイがないときは、代わりに %1 を今の"
                               "フォルダに書き出します。")
                    .arg(kDefaultPdf),
                kHelpColumns)
            .join(u'\n');
    text += QStringLiteral("\n\nオプション:\n");
    for (const OptionRow& row : kOptions) text += entry(optionNames(row), optionHelp(row));
    text += QStringLiteral("\n引数:\n");
    // Uses the same columns as the options; "[file]" is not measured above but is shorter than the
    // longest option.
    text += entry(kPositionalName.toString(), kPositionalHelp);
    return text;
}

QString VersionText() {
    // PROJECT_VERSION has to be a string literal, since QStringLiteral is built from one at
    // compile time.
    return QStringLiteral("Oxtavel %1\n").arg(QStringLiteral(PROJECT_VERSION));
}

QString ProgramMessageText(const QString& message) {
    // Each line goes through ShownText by itself, so the length limit holds per line and the
    // message's own line breaks are put back afterwards.
    QStringList lines = message.split(u'\n');
    for (QString& line : lines) line = ShownText(line, kShownMessageChars);
    return QStringLiteral("oxtavel: %1\n").arg(lines.join(u'\n'));
}

// Ends in a line break with or without the pointer to --help, so it can be written to the terminal
// as it is.
QString CommandLineErrorText(const TCommandLineError& error) {
    QString text = ProgramMessageText(error.message);
    if (error.pointToHelp)
        text += QStringLiteral("使えるオプションは「oxtavel --help」で確かめてください。\n");
    return text;
}

QString SheetWrittenText(const QString& path) {
    return QStringLiteral("プリント 1 枚を %1 に書き出しました\n").arg(shownPath(path));
}

// The answers' name and the path go in with one arg call, so a "%4" inside an inserted text is not
// taken for a place to fill.
QString ClassSetWrittenText(const TClassSetRequest& set, const QString& path) {
    return QStringLiteral("セット %1: %2 枚（解答: %3）を %4 に書き出しました\n")
        .arg(set.code)
        .arg(set.sheets)
        .arg(AnswerPlacementName(set.answers), shownPath(path));
}

// The bare message, without the program's name or a closing line break; CannotWriteText adds both.
QString CannotWriteMessage(const QString& path, const QString& reason) {
    return QStringLiteral("%1 に書き出せませんでした: %2")
        .arg(shownPath(path), ShownText(reason, kShownMessageChars));
}

QString CannotWriteText(const QString& path, const QString& reason) {
    return ProgramMessageText(CannotWriteMessage(path, reason));
}

// Also names --pdf as the way that works without a display.
QString DisplayFailureText(const QString& display) {
    return ProgramMessageText(
        QStringLiteral("ディスプレイ「%1」を開けませんでした。ディスプレイがなくても、"
                       "「oxtavel --pdf <file>」で学習プリントを PDF ファイルに書き出せます。")
            .arg(shown(display)));
}

// Writes UTF-8 whatever the locale, with the length taken from the bytes, since a Japanese
// character takes several. The flush hands the text to the system at once, so it does not wait in
// the stream's buffer.
void WriteText(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}
