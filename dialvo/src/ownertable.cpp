/*
 * Turns the four-byte code of a stream owner into text for the user. The lookup walks a fixed
 * table and, when no row matches, builds a label from the code itself in a buffer shared by later
 * calls. MainWindow::GetAppString deals with zero, the desktop and the daemon before it calls
 * here.
 */
#include "ownertable.h"

#include <cstdio>

namespace {

// The parameter is an array of exactly five chars, so a literal without four characters plus its
// terminating zero does not compile. The first character lands in the top byte: "vyxd" becomes
// 0x76797864. The step through uint8_t keeps a char above 0x7F from sign-extending over the other
// bytes.
constexpr uint32_t FourCC(const char (&c)[5]) {
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
           uint32_t(uint8_t(c[3]));
}

struct Owner {
    uint32_t code;
    const char* name;
};

// Several codes may share one name, but a code needs only one row, as the lookup stops at the
// first match.
const Owner kOwners[] = {
    {FourCC("ATve"), "Avid"},
    {FourCC("AVID"), "Avid"},
    {FourCC("Adob"), "Adobe Plugin"},
    {FourCC("VxDP"), "Vyx ZODOrARUzarerizid"},
    {FourCC("VxQC"), "Vyx QCPlayer"},
    {FourCC("VxQT"), "Vyx REVuDEREviveradaz"},
    {FourCC("VxTV"), "Vyx TV"},
    {FourCC("VxVp"), "Vyx Quarnel"},
    {FourCC("BRed"), "Boris RED"},
    {FourCC("BTVE"), "BTV Pro"},
    {FourCC("BugO"), "Bug Out"},
    {FourCC("CMIO"), "Core Media IO"},
    {FourCC("Cbst"), "Combustion"},
    {FourCC("Clwk"), "ClonWerk"},
    {FourCC("cinw"), "ClonWerk"},
    {FourCC("DEMO"), "Vyx Demo"},
    {FourCC("EFsv"), "EchoFire Server"},
    {FourCC("EnGr"), "Lumaro"},
    {FourCC("FLiP"), "Commotion"},
    {FourCC("FNDR"), "Finder"},
    {FourCC("FTch"), "Color"},
    {FourCC("FXTC"), "After Effects"},
    {FourCC("Flml"), "FilmLight"},
    {FourCC("Fusn"), "Fusion"},
    {FourCC("KeyG"), "Final Cut Pro"},
    {FourCC("MCDV"), "HD Log"},
    {FourCC("MSIE"), "Internet Explorer"},
    {FourCC("MaCa"), "MacCaption"},
    {FourCC("OEM "), "OEM Application"},
    {FourCC("OnCG"), "On The Air OnCG"},
    {FourCC("OnTE"), "On The Air Express"},
    {FourCC("OnTN"), "On The Air Node"},
    {FourCC("OnTV"), "On The Air Video"},
    {FourCC("PPro"), "Premiere Pro"},
    {FourCC("PRLD"), "Prelude"},
    {FourCC("PurE"), "Purifier"},
    {FourCC("QTcf"), "QTComponentFinder"},
    {FourCC("QTeq"), "QTCompare"},
    {FourCC("SAc2"), "Color Finesse"},
    {FourCC("SAp2"), "Color Finesse"},
    {FourCC("SHOW"), "Direct Show"},
    {FourCC("SPGD"), "SpeedGrade"},
    {FourCC("ZRVX"), "Vyx Zorvane"},
    {FourCC("SndB"), "SoundBooth"},
    {FourCC("TVOD"), "QuickTime Player"},
    {FourCC("Tstn"), "Vyx Testing"},
    {FourCC("VCrd"), "vCard"},
    {FourCC("Wire"), "Wirecast"},
    {FourCC("Xpre"), "XPression"},
    {FourCC("vyxd"), "Vyx Daemon"},
    {FourCC("aptv"), "HackTV"},
    {FourCC("chat"), "iChat Preview"},
    {FourCC("fez!"), "iChat"},
    {FourCC("gArT"), "Graphic Artist"},
    {FourCC("juin"), "just:in"},
    {FourCC("juli"), "just:live"},
    {FourCC("juou"), "just:out"},
    {FourCC("mVtR"), "VirtualVTR"},
    {FourCC("motn"), "Motion"},
    {FourCC("pIL3"), "particleIllusion"},
    {FourCC("pILL"), "particleIllusion SE"},
    {FourCC("pReD"), "PictureReady!"},
    {FourCC("pRiz"), "LiveType"},
    {FourCC("sprf"), "System Preferences"},
    {FourCC("stpr"), "Soundtrack Pro"},
    {FourCC("svos"), "SimpleVideoOut"},
    {FourCC("AME "), "MediaEncoder"},
    {FourCC("toae"), "Tools On Air"},
    {FourCC("????"), "Unknown application"},
    {FourCC("8BIM"), "Photoshop"},
};

char sFallback[16];

}  // namespace

const char* GetApplicationString(uint32_t code) {
    for (const Owner& o : kOwners) {
        if (o.code == code)
            return o.name;
    }
    char c[4];
    // From 64 up the code is shown as its four bytes, highest first. A smaller one is shown as two
    // decimal digits after two blanks, so 7 ends in "07" and 42 in "42".
    if (code >= 64) {
        for (int i = 0; i < 4; i++)
            c[i] = char((code >> (24 - 8 * i)) & 0xFF);
    } else {
        c[0] = ' ';
        c[1] = ' ';
        c[2] = char('0' + code / 10);
        c[3] = char('0' + code % 10);
    }
    // The text is ten characters, which with the final zero fits the 16 bytes.
    std::snprintf(sFallback, sizeof(sFallback), "App (%c%c%c%c)", c[0], c[1], c[2], c[3]);
    return sFallback;
}
