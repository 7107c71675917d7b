#include "ruler/fonts.h"

#include <fontconfig/fontconfig.h>
#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QHash>

namespace {

struct FaceRow {
    const QString* designed;
    QString installed;
};

const FaceRow kInstalledFaces[] = {
    {&kFacePGothic, QStringLiteral("IPAPGothic")},
    {&kFaceGothic, QStringLiteral("IPAGothic")},
};

// Fontconfig rules that read a designed name as its IPA face alone, whatever the system's own
// rules (which run first) made of it: a system may alias the MS names to other faces. Qt's font
// database is fontconfig's, and where it asks fontconfig about a designed name (its fallbacks
// for every script of a text) the answer is then the IPA face at once. With Qt's substitution
// table alone, a one-page PDF took a quarter longer to write, most of it in those queries.
QByteArray fontconfigRules() {
    QByteArray xml =
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
        "<fontconfig>\n";
    for (const FaceRow& row : kInstalledFaces) {
        xml += "<match target=\"pattern\"><test name=\"family\" qual=\"any\"><string>" +
               row.designed->toUtf8() +
               "</string></test><edit name=\"family\" mode=\"assign_replace\" "
               "binding=\"strong\"><string>" +
               row.installed.toUtf8() + "</string></edit></match>\n";
    }
    xml += "</fontconfig>\n";
    return xml;
}

// Whether Qt draws each designed face with its IPA face, as found out once for each.
QHash<QString, bool>& drawnByInstalled() {
    static QHash<QString, bool> known;
    return known;
}

bool& textForPaperOnly() {
    static bool paperOnly = false;
    return paperOnly;
}

const FaceRow* designedRow(const QString& family) {
    for (const FaceRow& row : kInstalledFaces)
        if (family.compare(*row.designed, Qt::CaseInsensitive) == 0) return &row;
    return nullptr;
}

}  // namespace

void RegisterFontSubstitutes() {
    // The application's rules go into the configuration the process already uses, so nobody
    // needs to point FONTCONFIG_FILE anywhere.
    drawnByInstalled().clear();
    FcConfig* config = FcConfigGetCurrent();
    const QByteArray rules = fontconfigRules();
    if (config)
        FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rules.constData()),
                                       FcTrue);
    // Qt's own table names the same faces: Qt picks the face for a designed name from it.
    for (const FaceRow& row : kInstalledFaces)
        QFont::insertSubstitution(*row.designed, row.installed);
}

QString InstalledFamily(const QString& family) {
    const FaceRow* row = designedRow(family);
    if (!row) return family;
    // Where the designed face itself is installed, or the IPA face is not, Qt draws the designed
    // name with another face: that stays as it is. The font database's own list of families
    // tells, without loading a face (a font's QFontInfo would ask fontconfig for the designed
    // name's fallbacks, the very look-up the installed name spares).
    QHash<QString, bool>& known = drawnByInstalled();
    auto found = known.constFind(*row->designed);
    if (found == known.constEnd()) {
        const QStringList families = QFontDatabase::families();
        found = known.insert(*row->designed,
                             !families.contains(*row->designed, Qt::CaseInsensitive) &&
                                 families.contains(row->installed, Qt::CaseInsensitive));
    }
    return *found ? row->installed : family;
}

void SetTextForPaperOnly(bool paperOnly) {
    textForPaperOnly() = paperOnly;
}

QFont InstalledFace(const QFont& font) {
    QFont drawn = font;
    const QString installed = InstalledFamily(font.family());
    if (installed != font.family()) drawn.setFamily(installed);
    if (textForPaperOnly()) drawn.setHintingPreference(QFont::PreferNoHinting);
    return drawn;
}
