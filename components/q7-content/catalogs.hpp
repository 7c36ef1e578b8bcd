#pragma once

#include "q7-content/curseforge/gateway.hpp"
#include "q7-content/hub/client.hpp"
#include "q7-content/modrinth/client.hpp"

namespace q7::content {

/// The three places that content comes from. One set serves the whole launcher, so that rate limits hold.
struct Catalogs {
    net::HttpClient http;
    ModrinthClient modrinth;
    HubClient hub;
    CfClient curseforge;

    /// At the addresses of `endpoints`.
    static Catalogs from_env(const net::HttpClient& http, const fs::path& data_home);
};

/// The random name by which the maker's services count this install's requests, kept in the file `device-id`. When
/// that cannot be read or written, a fresh one serves for this run.
std::string load_or_create_device_id(const fs::path& data_home);

} // namespace q7::content
