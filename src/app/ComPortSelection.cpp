/*
 * Keeps the state of ten numbered ports in arrays indexed by n - 1 and moves it forward from
 * answers the line session delivers through callbacks. Start-up reads the saved number, probes the
 * ten ports, and lets each answer run the choice again until a port is taken or none is left. A
 * user's choice and a start-up choice both end in openChosen(), which reopens whatever address the
 * session was given before. update() tells the menu and the listeners of pending() about changes,
 * so it has to follow changes to the flags they read.
 */
#include "ComPortSelection.h"

#include "IniFile.h"
#include "PortAdvice.h"
#include "PortDevices.h"
#include "PortNaming.h"

#include <algorithm>

namespace zcv {
namespace {

const QString SettingsSection = QStringLiteral("Settings");
const QString PortKey = QStringLiteral("Port");

// The saved text as a port number, or 0 when it is not a whole number from 1 to 10.
int parsePortNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n >= 1 && n <= ComPortSelection::PortCount ? n : 0;
}

bool isPortNumber(int n)
{
    return n >= 1 && n <= ComPortSelection::PortCount;
}

} // namespace

ComPortSelection::ComPortSelection(LineSession& session, UserPrompts& prompts, QString configPath,
                                   const SerialDeviceListing* devices)
    : session_(session), prompts_(prompts), configPath_(std::move(configPath))
{
    if (devices) {
        // The age of the cached listing is reckoned on the session's clock. Without a listing the
        // optional stays empty and deviceListing() gives null.
        recentDevices_.emplace(*devices, session_.clock());
    }
}

void ComPortSelection::savePort(int n)
{
    WriteIniValue(SettingsSection, PortKey, QString::number(n), configPath_);
}

bool ComPortSelection::pending() const
{
    // startingUp_ covers the stretch in which the start-up has not yet settled on a port. Port
    // numbers start at 1, so 0 in opening_ means no open is under way.
    return startingUp_ || opening_ != 0 ||
           std::any_of(probing_.begin(), probing_.end(), [](bool p) { return p; });
}

void ComPortSelection::update()
{
    emit menuChanged();
    if (const bool now = pending(); now != wasPending_) {
        // Noted before the signal goes out, so that a slot that leads back into update() does not
        // announce the same change again.
        wasPending_ = now;
        emit pendingChanged(now);
    }
}

void ComPortSelection::record(int n, const Result<void>& found)
{
    available_[n - 1] = found.ok();
    enabled_[n - 1] = found.ok();
    answered_[n - 1] = true;
    probeErrors_[n - 1] = found ? QString() : found.text();
    // A failure that carries no port detail is kept as Other with its text, so that
    // assignComPort() still has a reason to show.
    probeFailures_[n - 1] =
        found ? OpenFailure{}
              : found.failure().port.value_or(OpenFailure{OpenFailure::Other, found.text()});
}

void ComPortSelection::probe(int n, std::function<void(bool opened)> heard)
{
    probing_[n - 1] = true;
    const bool asked = session_.probe(n, this, [this, n, heard](const Result<void>& found) {
        probing_[n - 1] = false;
        // Recorded before heard runs, because chooseAtStartUp() and the recount read the arrays
        // that record() fills.
        record(n, found);
        heard(found.ok());
        update();
    });
    if (!asked) {
        // A job holds the line: the port counts as missing, as one in use does.
        probing_[n - 1] = false;
        record(n, Failure{FailureKind::InUse, QStringLiteral("the line runs a job")});
        heard(false);
    }
}

void ComPortSelection::ProbeComPorts()
{
    count_ = 0;
    // available_ keeps the values of an earlier round until each port answers again, which is why
    // chooseAtStartUp() looks at answered_ first.
    answered_ = {};
    for (int i = 1; i <= PortCount; ++i) {
        probe(i, [this](bool opened) {
            if (opened) {
                ++count_;
            }
            chooseAtStartUp();
            // True only once the last of the ten answers is in. Refused probes count too, since
            // probe() records them as answered.
            if (std::all_of(answered_.begin(), answered_.end(), [](bool a) { return a; })) {
                emit probed();
            }
        });
    }
    update();
}

void ComPortSelection::SetComPort()
{
    const QString saved = ReadIniValue(SettingsSection, PortKey, configPath_);
    saved_ = 0;
    if (saved.isEmpty()) {
        // A missing or empty entry becomes COM1 and is saved at once. Text such as "12" or "abc"
        // gives 0 instead and stays in the file until a port is chosen.
        saved_ = 1;
        savePort(1);
    } else {
        saved_ = parsePortNumber(saved);
    }
    if (saved_ != 0) {
        session_.setAddress(PortAddress::com(saved_));
    }
    // Set before the probes start: a refused probe answers within the call, and chooseAtStartUp()
    // ignores answers while this is false.
    startingUp_ = true;
    ProbeComPorts();
}

void ComPortSelection::chooseAtStartUp()
{
    if (!startingUp_) {
        return;
    }
    int chosen = 0;
    // With 3 saved, an opened COM3 is taken at once, whatever the others do. If COM3 fails and
    // COM1 has failed too, the choice waits for COM2 and takes it if it opens.
    if (isPortNumber(saved_) && answered_[saved_ - 1] && available_[saved_ - 1]) {
        chosen = saved_;
    } else if (!isPortNumber(saved_) || answered_[saved_ - 1]) {
        for (int i = 1; i <= PortCount && chosen == 0; ++i) {
            if (!answered_[i - 1]) {
                return; // a lower port may still open
            }
            if (available_[i - 1]) {
                chosen = i;
                session_.setAddress(PortAddress::com(i));
                savePort(i);
            }
        }
        if (chosen == 0) {
            // All ten have answered here, so this update() reports pending() as false before the
            // user is prompted.
            startingUp_ = false;
            update();
            prompts_.inform(QStringLiteral("No com ports - please check comms"));
            return;
        }
    } else {
        return; // the saved port has not answered yet
    }
    // Probe answers that arrive from now on return at the top and cannot change the choice.
    startingUp_ = false;
    checked_ = chosen;
    // A failure here leaves the port closed without a message.
    openChosen([](const Result<void>&) {});
}

void ComPortSelection::openChosen(std::function<void(const Result<void>& opened)> heard)
{
    // Each open carries its own number. If COM2 is chosen while COM1 is still opening, COM1's
    // answer holds the older number and is dropped, leaving opening_ at 2 for the newer request.
    const quint64 choice = ++choice_;
    const int n = checked_;
    opening_ = n;
    const bool asked = session_.reopen(this, [this, choice, heard](const Result<void>& opened) {
        if (choice != choice_) {
            return; // a later choice overtook this one
        }
        opening_ = 0;
        update();
        heard(opened);
    });
    if (!asked) {
        opening_ = 0;
    }
    update();
}

void ComPortSelection::chooseComPort(int n)
{
    startingUp_ = false; // the user's choice overtakes the start-up's
    checked_ = n;
    // Has to come before openChosen(), which passes no port to reopen().
    session_.setAddress(PortAddress::com(n));
    savePort(n);
    openChosen([this, n](const Result<void>& opened) {
        if (!opened) {
            prompts_.inform(openFailureMessage(n, opened.failure().port.value_or(OpenFailure{})));
        }
    });
}

QString ComPortSelection::openFailureMessage(int n, const OpenFailure& failure) const
{
    return QStringLiteral("Com %1 could not be opened: %2")
        .arg(n)
        .arg(adviseOnOpenFailure(failure, deviceListing()).text(session_.deviceFor(n)));
}

bool ComPortSelection::assignComPort(int n, const QString& path)
{
    if (const Result<void> saved = saveComPortDevice(n, path, configPath_); !saved) {
        prompts_.inform(
            QStringLiteral("Com %1 could not be assigned: %2").arg(n).arg(saved.text()));
        return false;
    }
    const auto recount = [this] {
        // Counted afresh rather than adjusted by one, because port n may have been available
        // before: one that opened earlier and now fails lowers the count, one that opens again
        // leaves it as it was.
        count_ = int(std::count(available_.begin(), available_.end(), true));
    };
    if (checked_ == n) {
        // The chosen port moves to its new device.
        openChosen([this, n, recount](const Result<void>& opened) {
            available_[n - 1] = opened.ok();
            enabled_[n - 1] = opened.ok();
            recount();
            update();
            if (!opened) {
                prompts_.inform(
                    openFailureMessage(n, opened.failure().port.value_or(OpenFailure{})));
            }
        });
        return true;
    }
    // Probed as at start-up, with the chosen port closed meanwhile, in case both name one device;
    // the chosen port is open again afterwards.
    probing_[n - 1] = true;
    const bool asked = session_.closePort(this, [this, n, recount](bool wasOpen) {
        probe(n, [this, n, recount, wasOpen](bool opened) {
            if (wasOpen) {
                // One that does not open again shows at the next job.
                openChosen([](const Result<void>&) {});
            }
            recount();
            if (opened && checked_ == 0) {
                // No port was chosen, as when none opened at start-up: this one is.
                chooseComPort(n);
                return;
            }
            if (!opened) {
                // probe() calls update() only after this callback returns, so the menu is
                // refreshed here to be current before the prompt.
                update();
                prompts_.inform(openFailureMessage(n, probeFailures_[n - 1]));
            }
        });
    });
    if (!asked) {
        probing_[n - 1] = false;
    }
    update();
    return true;
}

} // namespace zcv
