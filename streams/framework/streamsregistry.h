// Process-wide table of module classes by class name, so the framework can
// create modules (file classes, deck protocols, I/O endpoints) that live in
// libraries built above it. A library registers its classes once, at start-up.
#pragma once

class StreamsLib;

typedef StreamsLib* (*StreamsModuleCreator)();

// Adds or replaces the creator of a class; false for a null name or creator.
bool StreamsRegisterModule(const char* className, StreamsModuleCreator creator);
// A new module of the class (owned by the caller), or null when none is registered.
StreamsLib* StreamsCreateModule(const char* className);
bool StreamsIsModuleRegistered(const char* className);
