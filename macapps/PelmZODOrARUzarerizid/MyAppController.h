// The DPX-to-movie application's controller: its user defaults (registered
// at start, written at every change) and the video-output client.
#pragma once

#include <memory>
#include <string>

// Only declared here, so the destructor is defined where the full type is known: unique_ptr needs
// that to delete it.
class QSettings;

class MyAppController {
public:
    MyAppController();
    ~MyAppController();

    int defaultFrameRate() const { return m_defaultFrameRate; }
    void setDefaultFrameRate(int tag);
    int defaultCodec() const { return m_defaultCodec; }
    void setDefaultCodec(int tag);
    int defaultColorRange() const { return m_defaultColorRange; }
    void setDefaultColorRange(int range);
    std::string defaultSourceID() const { return m_defaultSourceID; }
    void setDefaultSourceID(const std::string& name);
    std::string defaultFileName() const { return m_defaultFileName; }
    void setDefaultFileName(const std::string& name);
    bool defaultQTFileExtension() const { return m_defaultFileExtension; }
    int defaultQTFileNameType() const { return m_defaultFileNameType; }
    int defaultSourceIDType() const { return m_defaultSourceIDType; }
    // The preference controls.
    void defaultQTFileExtensionButton(bool on);
    // The tag is one of the five that ShowPreferences puts in its lists, 0 to 4; the matching
    // getter must return the same numbers for the list to find its entry again.
    void defaultQTFileNamePopup(int tag);
    void defaultSourceIDNamePopup(int tag);

    // Connected by main to aboutToQuit, so it runs while the controller still exists and before
    // its destructor.
    void applicationWillTerminate();

private:
    // Naming the class inside the parameter declares it, which spares this header the Qt include.
    void store(const char* key, const class QVariant& value);

    std::unique_ptr<QSettings> m_settings;
    int m_defaultFrameRate;
    int m_defaultCodec;
    int m_defaultColorRange;
    std::string m_defaultSourceID;
    std::string m_defaultFileName;
    int m_defaultSourceIDType;
    int m_defaultFileNameType;
    bool m_defaultFileExtension;
};
