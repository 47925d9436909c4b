/*
 * Keeps one domain's named values in an INI file by way of QSettings. The constructor works out
 * the path, makes the folder where that is allowed and checks what lies at the path before
 * QSettings may parse it; a file that fails the checks is renamed or bypassed. The getters then
 * look a cleaned key up in mSettings, and the setters first ask Writable. The string readers share
 * the buffer mText, so a pointer from LoadString lasts only until the next string read.
 */
#include "zkr4preferences.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "vyxplatform.h"
#include "vyxregularqfile.h"

namespace {
// Keys are plain ASCII names; '/' and '\' would make QSettings groups.
QString Key(const char* key) {
    // A null key is treated as the empty name. Since "a/b" and "a_b" both become "a_b", such keys
    // share one entry.
    QString k = QString::fromLatin1(key ? key : "");
    k.replace(QLatin1Char('/'), QLatin1Char('_'));
    k.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return k;
}
// The store writes only text, numbers and switches. A value in Qt's binary
// variant form comes from elsewhere, and its counts are taken on trust by the
// reader (a damaged one asks for gigabytes), so such a file is set aside.
bool HoldsBinaryVariant(const QString& path) {
    // Opened so that a FIFO in the file's place cannot block.
    QFile file;
    // A file that cannot be opened here, for example because it does not exist yet, counts as
    // holding no variant, and the constructor goes on with the normal path.
    if (!OpenRegularQFile(file, path))
        return false;
    // Matches only where the value itself starts with the marker, with or without a quote:
    // size="@Variant( is caught, note=see @Variant( is not. MultilineOption lets ^ match at every
    // line, not just at the start of the file.
    static const QRegularExpression kVariant(QStringLiteral("^[^=\\n]*=[ \\t]*\"?@Variant\\("),
                                             QRegularExpression::MultilineOption);
    // Latin-1 turns each byte into one character, so damaged bytes cannot upset the decoding
    // before the search.
    return kVariant.match(QString::fromLatin1(file.readAll())).hasMatch();
}
}  // namespace

CZKR4Preferences::CZKR4Preferences(const char* applicationDomain, bool currentUser)
    : mCurrentUser(currentUser), mDomain(applicationDomain ? applicationDomain : "") {
    std::memset(mText, 0, sizeof mText);
    std::string path = GetPath();
    // The machine-wide folder is never made here; without it nothing is kept.
    if (mCurrentUser || vyxplatform::SharedRootWritable())
        vyxplatform::MakeFolders(path.substr(0, path.rfind('/')), mCurrentUser ? 0700 : 0775);
    QString file = QString::fromStdString(path);
    // stat follows links, so a link to a regular file passes. When stat fails, as for an absent
    // file, the variant check runs next.
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        // A FIFO or a device would block the settings reader.
        std::fprintf(stderr, "CZKR4Preferences: %s is not a regular file and is not read\n", path.c_str());
        // From here on reads and sets use this neighbouring name, so mSettings still exists and
        // the object stays usable.
        file += QStringLiteral(".unread");
    } else if (HoldsBinaryVariant(file)) {
        // QFile::rename refuses an existing target, so an earlier damaged copy is removed first
        // and only the latest one is kept. After the rename the original name is free and the
        // store starts empty.
        const QString aside = file + QStringLiteral(".damaged");
        QFile::remove(aside);
        if (QFile::rename(file, aside))
            std::fprintf(stderr, "CZKR4Preferences: %s is damaged, kept as %s\n", path.c_str(),
                         aside.toLocal8Bit().constData());
        else {
            std::fprintf(stderr, "CZKR4Preferences: %s is damaged and cannot be set aside\n", path.c_str());
            file += QStringLiteral(".unread");  // read nothing of it
        }
    }
    // Must come after the checks, because QSettings parses the file itself. The getters and
    // setters use mSettings without a null test and rely on this line.
    mSettings.reset(new QSettings(file, QSettings::IniFormat));
}

CZKR4Preferences::~CZKR4Preferences() {
    if (mSettings) {
        // sync writes the pending sets, and a write error shows in status only afterwards, so the
        // order matters.
        mSettings->sync();
        if (mSettings->status() != QSettings::NoError)
            std::fprintf(stderr, "CZKR4Preferences: cannot write %s\n", GetPath().c_str());
    }
    std::memset(mText, 0, sizeof mText);
}

// Domain "abc" gives ~/Library/Preferences/abc.ini or /Library/Preferences/abc.ini, which
// MapFolder then turns into the real location.
std::string CZKR4Preferences::GetPath() const {
    const std::string file = "Preferences/" + mDomain + ".ini";
    return vyxplatform::MapFolder(mCurrentUser ? "~/Library/" + file : "/Library/" + file);
}

// The buffer is cleared even when the default is returned, so defaultValue must not be a pointer
// obtained from an earlier call.
const char* CZKR4Preferences::LoadString(const char* key, const char* defaultValue) {
    std::memset(mText, 0, sizeof mText);
    QVariant value = mSettings->value(Key(key));
    // An entry that exists with empty text is valid and gives "", not the default.
    if (!value.isValid())
        return defaultValue;
    QByteArray text = value.toString().toLatin1();
    // Copies at most 255 characters; the last byte, cleared above, ends a longer text.
    std::strncpy(mText, text.constData(), sizeof mText - 1);
    return mText;
}

void CZKR4Preferences::GetString(const char* key, const char* defaultValue, char* destination, size_t size) {
    if (!destination || size == 0)
        return;
    const char* text = LoadString(key, defaultValue);
    if (!text)
        text = "";
    size_t n = std::strlen(text);
    // With size 4, "abcdef" is stored as "abc" and a zero.
    if (n >= size)
        n = size - 1;
    std::memcpy(destination, text, n);
    destination[n] = 0;
}

// The copy is independent of mText and survives later reads. Null comes back when the key has no
// value and the default is null.
char* CZKR4Preferences::CopyString(const char* key, const char* defaultValue) {
    const char* text = LoadString(key, defaultValue);
    return text ? strdup(text) : nullptr;
}

// Checked at each set, so a shared folder that appears later lets later sets through. For the
// current user nothing is tested here; a failed write is reported by the destructor.
bool CZKR4Preferences::Writable() {
    if (mCurrentUser || vyxplatform::SharedRootWritable())
        return true;
    std::fprintf(stderr, "CZKR4Preferences: cannot write %s: the shared folder %s is missing or not writable\n",
                 GetPath().c_str(), vyxplatform::SharedRoot().c_str());
    return false;
}

// A null value is stored as empty text, so the key then exists and LoadString no longer gives its
// default.
void CZKR4Preferences::SetString(const char* key, const char* value) {
    if (Writable())
        mSettings->setValue(Key(key), QString::fromLatin1(value ? value : ""));
}

// Values read back from the file are text: empty text, "0" and "false" give false, other text
// gives true.
bool CZKR4Preferences::GetBool(const char* key, bool defaultValue) {
    QVariant value = mSettings->value(Key(key));
    return value.isValid() ? value.toBool() : defaultValue;
}

void CZKR4Preferences::SetBool(const char* key, bool value) {
    if (Writable())
        mSettings->setValue(Key(key), value);
}

// The default covers only a missing key. Text that is not a number, such as "abc", gives 0 even
// when the default is 5.
int32_t CZKR4Preferences::GetInt(const char* key, int32_t defaultValue) {
    QVariant value = mSettings->value(Key(key));
    return value.isValid() ? int32_t(value.toInt()) : defaultValue;
}

void CZKR4Preferences::SetInt(const char* key, int32_t value) {
    if (Writable())
        mSettings->setValue(Key(key), value);
}

// As in GetInt, an existing entry that does not parse gives 0.0, not the default.
double CZKR4Preferences::GetDouble(const char* key, double defaultValue) {
    QVariant value = mSettings->value(Key(key));
    return value.isValid() ? value.toDouble() : defaultValue;
}

void CZKR4Preferences::SetDouble(const char* key, double value) {
    if (Writable())
        mSettings->setValue(Key(key), value);
}
