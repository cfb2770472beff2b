#pragma once

class HttpClient;

// The main form's steps that a later form hands over to, and its HTTP client (the proxy set up for the web
// mode, no cached answers).
class UpdateSteps
{
public:
    virtual ~UpdateSteps() = default;
    // The web update from its version list again: a new download form replaces the open one.
    virtual void WebToBayiSQL() = 0;
    // The terminal update of the archives now in the module tables.
    virtual void BayiSQLToTerminal() = 0;
    virtual HttpClient& httpClient() = 0;
};

// The main form registers itself while it lives.
void registerUpdateSteps(UpdateSteps* steps);
void unregisterUpdateSteps(const UpdateSteps* steps);
UpdateSteps* updateSteps();
