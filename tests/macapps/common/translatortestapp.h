// The application the translators' window tests run in, with the movie
// toolbox entered.
#pragma once

#include <QApplication>

#include "vyxmovies.h"

namespace translatortest {

inline void EnterApplication() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr)
        new QApplication(argc, argv);
    EnterMovies();
}

}  // namespace translatortest
