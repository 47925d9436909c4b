/*
 * Hands the command line to RunDialvo, whose result becomes the exit code.
 */
#include "dialvoapp.h"

int main(int argc, char** argv) { return RunDialvo(argc, argv); }
