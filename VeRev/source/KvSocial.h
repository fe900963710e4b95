// Links, sharing and e-mail through the host's "OpenURL", "SendFacebook" and "SendEmail".
#pragma once

class CKvSocial
{
public:
    // Opens an http or https address in the player's browser; other schemes are refused.
    // Returns false (nothing to report back).
    bool OpenURL(const char* url);
    // URL-encodes the text and hands it to the host's share dialog.
    void SendFacebook(const char* query);
    // Opens a mail draft; the recipient is cut to 127 characters.
    void SendEmail(const char* subject, const char* body, const char* recipient);
};
