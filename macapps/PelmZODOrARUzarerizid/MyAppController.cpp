/*
 * Keeps the application's defaults both in memory and in the user's settings. The constructor
 * fills the members from the settings, with kDefaults standing in for keys not yet written; the
 * setters change the member and write the value out through store. A key's text has to agree in
 * kDefaults, the constructor and its setter, or the saved value is not found again.
 */
#include "MyAppController.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <cstring>

namespace {

// The defaults every key starts from.
const struct {
    const char* key;
    QVariant value;
} kDefaults[] = {
    {"FrameRate", 2},         {"Codec", 0},          {"ColorRange", 0},          {"SourceID", QString()},
    {"FileName", QString()}, {"DefaultFileExt", true}, {"DefaultFileNameType", 1}, {"DefaultSourceIDType", 0},
};

// A key's value, its registered default when it was never written.
QVariant Value(const QSettings& settings, const char* key) {
    // Keys are compared as text. One that is missing from kDefaults and was never stored gives an
    // invalid QVariant, which toInt turns into 0.
    for (const auto& d : kDefaults)
        if (std::strcmp(d.key, key) == 0)
            return settings.value(key, d.value);
    return settings.value(key);
}

}  // namespace

MyAppController::MyAppController()
    : m_settings(new QSettings(QSettings::NativeFormat, QSettings::UserScope, "Vyx", "PelmZODOrARUzarerizid")) {
    m_defaultFrameRate = Value(*m_settings, "FrameRate").toInt();
    m_defaultCodec = Value(*m_settings, "Codec").toInt();
    m_defaultColorRange = Value(*m_settings, "ColorRange").toInt();
    m_defaultSourceID = Value(*m_settings, "SourceID").toString().toStdString();
    m_defaultFileName = Value(*m_settings, "FileName").toString().toStdString();
    m_defaultFileExtension = Value(*m_settings, "DefaultFileExt").toBool();
    m_defaultFileNameType = Value(*m_settings, "DefaultFileNameType").toInt();
    m_defaultSourceIDType = Value(*m_settings, "DefaultSourceIDType").toInt();
}

MyAppController::~MyAppController() = default;

// Syncing after each change writes it out at once, so a new setting does not depend on
// applicationWillTerminate being reached.
void MyAppController::store(const char* key, const QVariant& value) {
    m_settings->setValue(key, value);
    m_settings->sync();
}

void MyAppController::setDefaultFrameRate(int tag) {
    m_defaultFrameRate = tag;
    store("FrameRate", tag);
}
void MyAppController::setDefaultCodec(int tag) {
    m_defaultCodec = tag;
    store("Codec", tag);
}
void MyAppController::setDefaultColorRange(int range) {
    m_defaultColorRange = range;
    store("ColorRange", range);
}
// The name is stored as a QString and read back with toStdString, both converting as UTF-8, so
// characters outside ASCII are kept.
void MyAppController::setDefaultSourceID(const std::string& name) {
    m_defaultSourceID = name;
    store("SourceID", QString::fromStdString(name));
}
void MyAppController::setDefaultFileName(const std::string& name) {
    m_defaultFileName = name;
    store("FileName", QString::fromStdString(name));
}
void MyAppController::defaultQTFileExtensionButton(bool on) {
    m_defaultFileExtension = on;
    store("DefaultFileExt", on);
}
void MyAppController::defaultQTFileNamePopup(int tag) {
    m_defaultFileNameType = tag;
    store("DefaultFileNameType", tag);
}
void MyAppController::defaultSourceIDNamePopup(int tag) {
    m_defaultSourceIDType = tag;
    store("DefaultSourceIDType", tag);
}
void MyAppController::applicationWillTerminate() { m_settings->sync(); }
