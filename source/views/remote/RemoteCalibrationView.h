#pragma once

#include <string>

namespace Kestrune {

class CommandAction;
class RemoteManager;

// The remote side of calibration adjustment: entering and leaving it with a
// passcode, the calibration stores, the adjustment points and their targets,
// the store dump and dates, the serial number and the input zero. Every
// operation runs on the parser thread and waits for its action; the access
// levels are checked by the actions where they run.
class RemoteCalibrationView
{
public:
    explicit RemoteCalibrationView(RemoteManager* pManager);
    virtual ~RemoteCalibrationView();

    // A wrong passcode gives -31747; each attempt is judged on its own.
    short enterAdjust(std::string const& passcode);
    short setAdjustDefaults();
    short leaveAdjust();
    short setSerialNumber(std::string const& serialNumber);
    short clearAll();
    short activateCorrections(bool on);
    short areCorrectionsActive(bool& on);
    short setStore(unsigned char index);
    short store(std::string& text);
    short copyBaseLine();
    short setAdjustmentPoint(unsigned int point);
    short targetValue(std::string& text);
    short setTargetValue(double target);
    short trigger(bool& failed);
    // Selector 0 the active range, any other the whole active function.
    short zero(unsigned char selector);
    short clearZero(unsigned char selector);
    std::string accessLevelAsString();
    std::string serialNumberAsString();
    short totalPointCount(unsigned int& count);
    short dumpCorrectionData(std::string& text, unsigned int item);
    short adjustmentDate(std::string& text);
    short targetDescription(std::string& text);
    short inputDescription(std::string& text);

private:
    // The stores are read with instrument setup selected; the previous
    // function comes back afterwards unless setup was selected already.
    template <class Query>
    short inInstrumentSetup(Query query);
    short textResult(std::string& text, CommandAction* pAction);

    RemoteManager* m_pManager;
};

} // namespace Kestrune
