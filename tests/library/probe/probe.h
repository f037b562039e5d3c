#pragma once
// Cases of the library probe: each is a named action, run as
// `library_probe NAME [ARG...]`, that usually ends the process through a
// fatal stop. Files under probe/ register their cases with PROBE_CASE.

#include <functional>
#include <map>
#include <string>
#include <vector>

using ProbeArgs = std::vector<std::string>;
using ProbeCase = std::function<void(const ProbeArgs&)>;

std::map<std::string, ProbeCase>& probe_cases();

struct ProbeRegistrar {
    ProbeRegistrar(const std::string& name, ProbeCase fn) { probe_cases()[name] = std::move(fn); }
};

#define PROBE_CAT2(a, b) a##b
#define PROBE_CAT(a, b) PROBE_CAT2(a, b)
#define PROBE_CASE(name) \
    static void PROBE_CAT(probe_fn_, __LINE__)(const ProbeArgs& args); \
    static ProbeRegistrar PROBE_CAT(probe_reg_, __LINE__)(name, PROBE_CAT(probe_fn_, __LINE__)); \
    static void PROBE_CAT(probe_fn_, __LINE__)([[maybe_unused]] const ProbeArgs& args)
