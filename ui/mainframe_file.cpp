// Installation and tree commands of the main window: new, open, save, save as, export, close,
// the recent files, add / remove / rename a component, the tree's selection and pop-up menus,
// and the save question.
#include <filesystem>

#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include "core/appcore.h"
#include "datamodel/files.h"
#include "datamodel/model.h"
#include "datamodel/modellist.h"
#include "panels/dialogs.h"
#include "panels/wxtext.h"
#include "ui/adapters.h"
#include "ui/ids.h"
#include "ui/mainframe.h"

namespace {
// Wildcard for the open and save-as dialogs; kReportWildcard below is the one used for export.
constexpr const char* kInstallationWildcard = "*.voski";
constexpr const char* kReportWildcard = "*.txt";
constexpr const char* kNoModels = "No se encontró ningún modelo en la carpeta models";

// Fills list from the "models" folder and hands the chosen name back in model, leaving list
// scanned so ChooseVersion can read that model's versions from the same object; model is written
// only on success, and false means no models (after an error box) or a cancelled choice.
bool ChooseModel(const std::string& question, CModelList& list, std::string& model) {
    list.Scan("models");
    list.BuildModels();
    std::vector<std::string> names;
    for (int i = 0; i < list.GetModelCount(); ++i) names.push_back(list.GetModel(i));
    if (names.empty()) {
        GetDialogs().Error(kNoModels, "Error");
        return false;
    }
    auto choice = GetDialogs().ChooseOne(question, "Elegir modelo", names);
    if (!choice) return false;
    // The dialog answers with a position in names, which follows the list's model order one for
    // one.
    model = names[static_cast<std::size_t>(*choice)];
    return true;
}

// The versions of the model; alwaysAsk shows the question even for one version.
bool ChooseVersion(const CModelList& list, const std::string& model, bool alwaysAsk, std::string& version) {
    std::vector<std::string> versions;
    for (int i = 0; i < list.GetVersionCount(model); ++i) versions.push_back(list.GetVersion(model, i));
    // New installations pass false, so a model with a single version takes it without a question;
    // adding a component passes true, so the user always sees the version list.
    if (versions.size() == 1 && !alwaysAsk) {
        version = versions[0];
        return true;
    }
    auto choice = GetDialogs().ChooseOne("Seleccione la versión", "Eligir versión", versions);
    if (!choice) return false;
    version = versions[static_cast<std::size_t>(*choice)];
    return true;
}
}  // namespace

void MyFrame::ShowError(const std::string& text) { ShowCoreError(core_, text); }

// Returns true when the caller may go on (nothing to save, No, or a save that succeeded), false on
// Cancel or a failed save; with no core there is nothing to lose, so it is true.
bool MyFrame::AskSaveIfModified() {
    if (!core_) return true;
    // Values typed into a panel count: they go into their records before the question.
    core_->StorePanels();
    if (!core_->IsModified()) return true;
    switch (GetDialogs().AskYesNoCancel(WindowText::kSaveQuestion, "Guardar")) {
        case Answer::Yes: return Save();  // a failed or cancelled save keeps the installation
        case Answer::No: return true;
        case Answer::Cancel: break;
    }
    // Only Cancel reaches here, and false makes every caller stop.
    return false;
}

// True when there was no link, or when the link is closed after the attempt.
bool MyFrame::DisconnectIfConnected() {
    if (!state_.connected) return true;
    // A failed disconnect still closes the link; only a refused one leaves it open.
    DisconnectCore();
    // The result comes from the core's link state, not from DisconnectCore's own result.
    return !core_->IsConnected();
}

// Menu 0 is the installation menu built first in CreateMenus; rebuilding it lists the recent files
// in the config's new order.
void MyFrame::RememberRecent(const std::string& path) {
    core_->GetConfig().AddUltim(path);
    BuildInstallationMenu(GetMenuBar()->GetMenu(0));
}

// ---- new ----

bool MyFrame::ChooseCentralModel(std::string& model, std::string& version) {
    // A local list shared by both steps; the && means the version is asked only after a model was
    // chosen.
    CModelList list;
    return ChooseModel("Seleccione el modelo de la central para la instalación:", list, model) &&
           ChooseVersion(list, model, false, version);
}

void MyFrame::OnNew(wxCommandEvent& event) {
    // Guards in order: a running exchange queues the command for later, then the save question,
    // then the disconnect; any refusal stops before a model is asked for.
    if (!core_ || WaitsForExchange(event) || !AskSaveIfModified() || !DisconnectIfConnected()) return;
    std::string model, version;
    if (!ChooseCentralModel(model, version)) return;
    core_->StoreAndClearPanel();
    if (!core_->NewInstalacio(model, version)) {
        ShowError("Ocurrieron algunos errores durante la creación de la instalación:\n" + core_->GetLastError());
        // A failed creation leaves the window in its no-installation state.
        SetInstallationOpen(false);
        return;
    }
    GetDialogs().Info("Nueva instalación creada", "Información");
    SetInstallationOpen(true);
    // A new installation has no file name yet, so the title shows model and version, e.g. model
    // "A" and version "1" give "A 1".
    titleFileName_ = model + " " + version;
    UpdateTitle();
}

// ---- open ----

void MyFrame::OnOpenDialog(wxCommandEvent& event) {
    // A negative index makes OnOpen ask for a file instead of taking a recent one.
    if (!WaitsForExchange(event)) OnOpen(-1);
}

void MyFrame::OnOpenRecent(wxCommandEvent& event) {
    // The recent items' ids follow ID_RECENT1, so ID_RECENT1 opens slot 0, the next id slot 1, and
    // so on.
    if (!WaitsForExchange(event)) OnOpen(event.GetId() - ID_RECENT1);
}

void MyFrame::OnOpen(int index) {
    if (!core_ || !AskSaveIfModified() || !DisconnectIfConnected()) return;
    std::string path;
    if (index < 0) {
        auto chosen = GetDialogs().ChooseOpenPath("Abrir instalación", kInstallationWildcard);
        if (!chosen) return;
        std::string error;
        // The chosen path is turned into the text the core opens and the recent list keeps; on
        // failure error holds the message to show.
        auto text = PathAsRecordText(*chosen, error);
        if (!text) {
            ShowError(error);
            return;
        }
        path = *text;
    } else {
        path = core_->GetConfig().GetUltim(index);
        // An empty recent slot opens nothing.
        if (path.empty()) return;
    }
    OpenInstallationFile(path);
}

void MyFrame::OpenInstallationFile(const std::string& path) {
    if (!core_) return;
    bool ok;
    {
        wxBusyCursor busy;
        ok = core_->OpenInstalacio(path);
    }
    if (!ok) ShowError(core_->GetLastError());
    // Called on both outcomes, so a failed open leaves the window showing no installation.
    SetInstallationOpen(ok);
    if (!ok) return;
    RememberRecent(path);
    titleFileName_ = TitleFileName(path);
    UpdateTitle();
}

// ---- save, save as, export ----

std::optional<std::string> MyFrame::ChooseSaveTarget(const std::string& wildcard) {
    // Shared by Save As and export: nullopt means Cancel, a path that could not be converted, or a
    // refused overwrite.
    auto chosen = GetDialogs().ChooseSavePath("Guardar como", wildcard);
    if (!chosen) return std::nullopt;
    std::string error;
    auto text = PathAsRecordText(*chosen, error);
    if (!text) {
        ShowError(error);
        return std::nullopt;
    }
    // With the error_code overload a failed existence check throws nothing and counts as "does not
    // exist", so no overwrite question is asked.
    std::error_code ec;
    if (std::filesystem::exists(*chosen, ec) &&
        !GetDialogs().AskYesNo("El fichero ya existe:\n" + *text + "\n¿Desea reemplazarlo?", "Guardar como"))
        return std::nullopt;
    return text;
}

bool MyFrame::Save() {
    // An installation never saved has no file name yet, so Save turns into Save As and returns its
    // result.
    if (core_->GetInstalacio().GetFileName().empty()) return SaveAs();
    bool ok;
    {
        wxBusyCursor busy;
        ok = core_->SaveInstalacio();
    }
    if (!ok) {
        ShowError(core_->GetLastError());
        return false;
    }
    GetDialogs().Info("Instalación guardada correctamente", "Información");
    // Saving again moves the file to the top of the recent list.
    RememberRecent(core_->GetInstalacio().GetFileName());
    return true;
}

bool MyFrame::SaveAs() {
    auto path = ChooseSaveTarget(kInstallationWildcard);
    if (!path) return false;
    bool ok;
    {
        wxBusyCursor busy;
        ok = core_->SaveInstalacioAs(*path);
    }
    if (!ok) {
        ShowError(core_->GetLastError());
        return false;
    }
    GetDialogs().Info("Instalación guardada correctamente", "Información");
    RememberRecent(*path);
    // The installation now has a new file name, so the title follows it.
    titleFileName_ = TitleFileName(*path);
    UpdateTitle();
    return true;
}

void MyFrame::OnSave(wxCommandEvent&) {
    if (core_) Save();
}

void MyFrame::OnSaveAs(wxCommandEvent&) {
    if (core_) SaveAs();
}

void MyFrame::OnExport(wxCommandEvent&) {
    if (!core_) return;
    // Export writes a text report only; the installation's file name, the recent list and the
    // title stay as they were.
    auto path = ChooseSaveTarget(kReportWildcard);
    if (!path) return;
    bool ok;
    {
        wxBusyCursor busy;
        ok = core_->ExportReport(*path);
    }
    if (!ok) ShowError(core_->GetLastError());
    else GetDialogs().Info("Programación exportada con éxito.", "Información");
}

// ---- close ----

void MyFrame::OnCloseInstallation(wxCommandEvent& event) {
    // Same guards as OnNew: exchange, save question, disconnect.
    if (!core_ || WaitsForExchange(event) || !AskSaveIfModified() || !DisconnectIfConnected()) return;
    core_->CloseInstalacio();
    SetInstallationOpen(false);
    titleFileName_.clear();
    // With nothing open the title is the bare application name rather than what UpdateTitle
    // builds.
    SetTitle(wxT("Orvane"));
}

// ---- components ----

bool MyFrame::ChooseComponentModel(std::string& model, std::string& version, std::string& busdir) {
    CModelList list;
    if (!ChooseModel("Seleccione el modelo del componente a añadir a la instalación:", list, model)) return false;
    if (!ChooseVersion(list, model, true, version)) return false;
    // The bus address is offered as "12" and passed on as text; Cancel or an empty answer ends the
    // addition.
    auto answer = GetDialogs().GetText("Dirección bus del componente", "Dirección de bus", "12");
    if (!answer || answer->empty()) return false;
    busdir = *answer;
    return true;
}

void MyFrame::OnAddComponent(wxCommandEvent&) {
    if (!core_) return;
    std::string model, version, busdir;
    if (!ChooseComponentModel(model, version, busdir)) return;
    if (!core_->AddComponent(model, version, busdir)) {
        ShowError("Ocurrieron algunos errores:\n" + core_->GetLastError());
        return;
    }
    GetDialogs().Info("Nuevo componente añadido", "Información");
}

void MyFrame::OnRemoveComponent(wxCommandEvent&) {
    if (!core_) return;
    // The choices are texts built from the installation; ComponentIndexOfChoice maps the chosen
    // text back to the component index that DeleteComponent takes.
    const std::vector<std::string> choices = RemoveComponentChoices(core_->GetInstalacio());
    if (choices.empty()) {
        GetDialogs().Error("No hay componentes para borrar", "Error");
        return;
    }
    auto choice = GetDialogs().ChooseOne("Seleccione el componente del bus que desea borrar de la instalación:",
                                         "Elegir modelo", choices);
    if (!choice) return;
    const int index = ComponentIndexOfChoice(choices[static_cast<std::size_t>(*choice)]);
    if (!core_->DeleteComponent(index)) ShowError(core_->GetLastError());
}

void MyFrame::OnRename(wxCommandEvent&) {
    if (!core_) return;
    // Rename acts on the tree's selected item; items that are not a component give null and
    // nothing happens.
    const TreeItemId item = SelectedItem();
    CModel* model = core_->GetItemComponent(item);
    if (!model) return;
    auto answer = GetDialogs().GetText("Escriba nombre o alias del componente", "Nuevo nombre o alias",
                                       model->GetDescr());
    if (!answer || answer->empty()) return;
    model->SetDescr(*answer);
    // The tree shows the description the model holds after SetDescr.
    tree_->SetItemText(FromTreeItemId(item), ToWx(model->GetDescr()));
    // A new name is stored in the installation file: closing must ask to save it.
    core_->MarkModified();
}

// ---- tree ----

TreeItemId MyFrame::SelectedItem() const { return ToTreeItemId(tree_->GetSelection()); }

void MyFrame::OnTreeSelChanged(wxTreeEvent& event) {
    if (!core_) return;
    // An event without a valid item falls back to the tree's current selection.
    const wxTreeItemId item = event.GetItem().IsOk() ? event.GetItem() : tree_->GetSelection();
    core_->ShowTreeItem(ToTreeItemId(item));
    // The right pane is laid out first since ShowTreeItem may change what it shows, then the
    // frame.
    right_->Layout();
    Layout();
    UpdateTitle();
    RefreshStatusView();
}

void MyFrame::OnTreeItemMenu(wxTreeEvent& event) {
    if (!core_) return;
    // The menu belongs to the item that was right-clicked: it becomes the selected item first,
    // so every command of the menu acts on it.
    const wxTreeItemId clicked = event.GetItem();
    if (clicked.IsOk() && clicked != tree_->GetSelection()) tree_->SelectItem(clicked);
    // The entries depend on the selected item's category and on whether a link is open.
    const std::vector<PopupItem> items = PopupMenuItems(core_->GetItemCategory(SelectedItem()), state_.connected);
    if (items.empty()) return;
    wxMenu menu;
    for (const PopupItem& p : items) {
        // An id of 0 stands for a separator.
        if (p.id == 0) {
            menu.AppendSeparator();
            continue;
        }
        menu.Append(p.id, ToWx(p.label), ToWx(p.help));
        // Disabled entries stay in the menu but cannot be chosen.
        if (!p.enabled) menu.Enable(p.id, false);
    }
    // Commands picked here arrive as the menu events bound in BindEvents.
    PopupMenu(&menu);
}
