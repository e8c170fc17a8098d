// The row menu and the questions it asks: deleting a user preset (for good, when the trash cannot take it)
// and renaming it.
#include "uikit/PresetBrowserBase.h"

#include "uikit/AlertDialogs.h"
#include "uikit/PresetListFilter.h"

namespace orbel
{
namespace
{
using SafeBrowser = juce::Component::SafePointer<PresetBrowserBase>;

// The question is tied to the browser and takes the browser's look, so it matches the panel.
// Callers release it and hand it to openAlert.
std::unique_ptr<juce::AlertWindow> makeQuestion(juce::Component& browser, const juce::String& title,
                                                const juce::String& message)
{
    auto window =
        std::make_unique<juce::AlertWindow>(title, message, juce::MessageBoxIconType::NoIcon, &browser);
    window->setLookAndFeel(&browser.getLookAndFeel());
    return window;
}
} // namespace

juce::PopupMenu PresetBrowserBase::rowMenu(const Item& row)
{
    // The menu's actions can run after this call returns; the SafePointer makes each one do
    // nothing once the browser has been deleted.
    SafeBrowser browser(this);
    // Wraps an action on (browser, row) as a no-argument menu action that carries its own copy of
    // the row.
    const auto act = [browser, row](std::function<void(PresetBrowserBase&, const Item&)> action)
    {
        return [browser, row, action]
        {
            if (browser != nullptr)
                action(*browser, row);
        };
    };

    juce::PopupMenu menu;
    menu.addSectionHeader(row.name);
    menu.addItem("Load", act(
                             [](PresetBrowserBase& b, const Item& r)
                             {
                                 // onLoad is optional; the repaint runs either way.
                                 if (b.callbacks.onLoad)
                                     b.callbacks.onLoad(r);
                                 b.repaint();
                             }));
    // The label is chosen when the menu is built, from whether the row's key is already a
    // favourite.
    menu.addItem(favourites.contains(presetKey(row)) ? "Remove from favourites" : "Add to favourites",
                 act([](PresetBrowserBase& b, const Item& r) { b.toggleFavourite(r); }));

    // Rows whose kind is non-zero can be edited, renamed, deleted and shown in a folder. Rows of
    // kind 0 can only be hidden or unhidden, never in the "Init" category and only when setHidden
    // is given.
    if (row.kind != 0)
    {
        menu.addSeparator();
        if (callbacks.editMeta)
            menu.addItem("Edit category / tags...",
                         act([](PresetBrowserBase& b, const Item& r) { b.callbacks.editMeta(r); }));
        menu.addItem("Rename...", act([](PresetBrowserBase& b, const Item& r) { b.rename(r); }));
        menu.addItem("Delete...", act([](PresetBrowserBase& b, const Item& r) { b.remove(r); }));
        if (callbacks.showInFolder)
            menu.addItem("Show in folder",
                         act([](PresetBrowserBase& b, const Item& r) { b.callbacks.showInFolder(r); }));
    }
    else if (row.category != "Init" && callbacks.setHidden)
    {
        menu.addSeparator();
        menu.addItem(row.hidden ? "Unhide" : "Hide", act(
                                                         [](PresetBrowserBase& b, const Item& r)
                                                         {
                                                             b.callbacks.setHidden(r, !r.hidden);
                                                             // Reloads so the list reflects the new hidden state.
                                                             b.reload();
                                                         }));
    }
    return menu;
}

void PresetBrowserBase::showRowMenu(const Item& row)
{
    const auto mouse = juce::Desktop::getMousePosition();
    auto menu = rowMenu(row);
    menu.setLookAndFeel(&getLookAndFeel());
    // The menu opens at the pointer as a zero-size target area, and the deletion check dismisses
    // it if the browser is deleted while it is open.
    menu.showMenuAsync(
        juce::PopupMenu::Options().withTargetScreenArea({mouse.x, mouse.y, 0, 0}).withDeletionCheck(*this));
}

void PresetBrowserBase::remove(const Item& row)
{
    auto window =
        makeQuestion(*this, "Delete preset", "Move \"" + row.name + "\" to the " + trashName() + "?");
    window->addButton("Delete", 1);
    // Escape maps to Cancel's result 0; only the Delete button's 1 goes on.
    window->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    openAlert(window.release(),
              [browser = SafeBrowser(this), row](int result)
              {
                  if (result != 1 || browser == nullptr)
                      return;
                  // Without a remove callback the removal stays default, with an empty
                  // trashRefusal, so no second question follows.
                  PresetRemoval removal;
                  if (browser->callbacks.remove)
                      removal = browser->callbacks.remove(row);
                  // Reloads before the follow-up question, so the list already shows whatever the
                  // removal did.
                  browser->reload();
                  if (removal.trashRefusal.isNotEmpty() && browser->callbacks.removeForGood)
                      browser->askToRemoveForGood(row, removal.trashRefusal);
              });
}

// As a desktop's file manager does for a file its trash cannot take; nothing goes without the answer.
void PresetBrowserBase::askToRemoveForGood(const Item& row, const juce::String& trashRefusal)
{
    auto window =
        makeQuestion(*this, "Delete for good",
                     trashRefusal + " Delete \"" + row.name + "\" for good? It cannot be restored.");
    window->addButton("Delete for good", 1);
    window->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    openAlert(window.release(),
              [browser = SafeBrowser(this), row](int result)
              {
                  if (result != 1 || browser == nullptr)
                      return;
                  // removeForGood was checked before this question was asked.
                  browser->callbacks.removeForGood(row);
                  browser->reload();
              });
}

void PresetBrowserBase::rename(const Item& row)
{
    auto window = makeQuestion(*this, "Rename preset", "New name:");
    window->addTextEditor("name", row.name, {});
    window->addButton("Rename", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    // The raw pointer is taken before release so the callback can read the typed name; if the
    // window is already gone, the name is empty and the rename stops.
    auto* question = window.get();
    openAlert(window.release(),
              [browser = SafeBrowser(this),
               dialog = juce::Component::SafePointer<juce::AlertWindow>(question), row](int result)
              {
                  const auto newName =
                      dialog != nullptr ? dialog->getTextEditorContents("name").trim() : juce::String();
                  // Stops on Cancel, on a blank name after trimming ("  Bass " becomes "Bass"), on
                  // an unchanged name, or when there is no rename callback.
                  if (browser == nullptr || result != 1 || newName.isEmpty() || newName == row.name ||
                      !browser->callbacks.rename)
                      return;
                  const auto finalName = browser->callbacks.rename(row, newName);
                  // If the renamed row was selected, the selection key is rebuilt as "U:" plus the
                  // name the callback returned, which may differ from the one typed. An empty
                  // result leaves the selection as it was.
                  if (finalName.isNotEmpty() && browser->selectedKey == presetKey(row))
                      browser->selectedKey = "U:" + finalName;
                  browser->reload();
              });
}
} // namespace orbel
