// Links, sharing and e-mail through the host's "OpenURL", "SendFacebook", "CanSendEmail" and
// "SendEmail".
#pragma once

class CKvSocial
{
public:
    // Opens an http or https address in the player's browser; other schemes are refused.
    // Returns false (nothing to report back).
    bool OpenURL(const char* url);
    // URL-encodes the text and hands it to the host's share dialog.
    void SendFacebook(const char* query);
    // Opens a mail draft; the recipient is cut to 127 characters. False when the host has no
    // way to hand one over (its "CanSendEmail" says so, or it has no "SendEmail"): then nothing
    // was sent and the caller tells the player where to write.
    bool SendEmail(const char* subject, const char* body, const char* recipient);
};
