/*
 * Passes process queries to the platform implementation's static functions; the instance that the
 * object owns takes no part in them.
 */
#include "vyxprocess.h"

#include "linux/processimpl.h"

VyxProcess::VyxProcess() : mpImpl(new VyxProcessImpl) {}

VyxProcess::~VyxProcess() { delete mpImpl; }

uint64_t VyxProcess::GetPid() { return VyxProcessImpl::GetPid(); }

bool VyxProcess::IsValid(uint64_t pid) { return VyxProcessImpl::IsValid(pid); }

bool VyxProcess::Activate(uint64_t pid) { return VyxProcessImpl::Activate(pid); }

bool VyxProcess::Activate(const char* applicationName) { return VyxProcessImpl::Activate(applicationName); }
