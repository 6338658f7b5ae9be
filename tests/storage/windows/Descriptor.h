// A security descriptor made from its text form, for the tests' tables.
#pragma once

#include <windows.h>
#include <sddl.h>

#include <string>

struct TDescriptor {
    explicit TDescriptor(const std::wstring& text) {
        ::ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1, &Value, nullptr);
    }
    ~TDescriptor() { ::LocalFree(Value); }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    PSECURITY_DESCRIPTOR Value = nullptr;
};
