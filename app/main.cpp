// The entry function of Cutlane. Until the program's main window is built, start-up ends in a
// plain form with the program's title, over which the message loop runs.

#include "app/CutlaneStartUp.h"

#include "platform/vcl/Forms.h"
#include "timeline/model/Init.h"

namespace {

// The timeline model's global initialisation, before the entry function runs.
TimeLineEditing::Init gModelInit;

class TPlainMainForm : public TForm
{
public:
    explicit TPlainMainForm(TComponent* AOwner) : TForm(AOwner)
    {
        SetName(u"MainForm");
        SetCaption(Application->Title());
        SetPosition(poScreenCenter);
        SetClientWidth(1000);
        SetClientHeight(660);
    }
};

TPlainMainForm* MainForm = nullptr;

} // namespace

int main(int, char**)
{
    return RunCutlane([] { Application->CreateForm(MainForm); });
}
