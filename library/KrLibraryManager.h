#pragma once

#include "engine/tables/KrListenerList.h"
#include "engine/tables/KrPostedCalls.h"
#include "library/KrImportFilesJob.h"
#include "library/KrPresetFileIndex.h"
#include "library/KrUserDialogs.h"
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class KrLibraryOwner;
class KrPresetScan;

// The chosen sort order of the preset list. It is stored, saved, restored and reported; the
// list itself is always ordered by author, then by name.
enum KrSortPresetsByTypes : juce::uint8
{
    sortByAuthorThenName = 0
};

// The preset library of one instance: the library folder (presets in any depth of subfolders),
// every preset found there, the filtered list the browser shows, the authors, the current
// (last loaded or saved) and the selected preset. Presets load on the shared worker pool.
class KrPresetFileIndex;

class KrLibraryManager
{
public:
    struct KrPresetItemWithOptions
    {
        juce::String name; // the file's "name" attribute, not its file name
        juce::String author;
        juce::String description;
        bool favorite = false;
    };

    // What the browser shows of the list: names containing the search text (ignoring case),
    // only favourites when asked, and the selected author's presets (every author's for "ALL").
    struct PresetFilter
    {
        juce::String searchText;
        bool onlyFavourites = false;
        juce::String author;

        bool passes (const KrPresetItemWithOptions& preset) const;
        bool operator== (const PresetFilter& other) const;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void presetListChanged() {}
        virtual void currentPresetChanged (const juce::String&) {}
        virtual void presetFavoriteChanged() {}
        virtual void sortPresetsByTypeChanged (int) {}
        virtual void searchFilterTextChanged (juce::String) {}
        virtual void selectedPresetChanged() {}
        virtual void editDescriptionActiveChanged() {}
        virtual void showOnlyFavoritePresetsChanged() {}
        virtual void selectedAuthorChanged() {}
        virtual void authorListChanged() {}
        virtual void presetOverrideChecked() {}
        virtual void libraryPathChanged() {}
    };

    static inline const juce::String allAuthors { "ALL" };
    static inline const juce::String loadJobName { "LoadProjectJob" };
    static inline const juce::String scanJobName { "ScanPresetsJob" };
    static inline const juce::String checkJobName { "CheckListingJob" };
    static inline const juce::String fileJobName { "PresetFileJob" };

    // Empty lists and no library folder: nothing is scanned until the manager sets the folder.
    explicit KrLibraryManager (KrLibraryOwner& owner);
    // Waits for a running import, a running load and a running scan of this instance, and does
    // the file work the user asked for that has not been done yet.
    ~KrLibraryManager();

    // Called on the import's thread as each import starts (nothing in the program sets it).
    std::function<void()> onImportStarted;
    // Called on the message thread as each import ends; lists the library again on the pool.
    std::function<void()> onImportFinished;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    // Library folder ------------------------------------------------------------------------
    juce::File getLibraryPath() const;
    // Taken as given (it may not exist); no scan, no notification.
    void setLibraryPath (const juce::File& folder);
    static juce::File getFactoryPresetsFolder();
    // Takes the folder as given, writes it to the defaults file and tells the listeners. The lists
    // wait for the new folder's listing, which runs on the pool (as a new instance's first one).
    void setNewCustomLibraryPath (const juce::File& folder);
    // The folder dialog of the settings page; a chosen folder goes to setNewCustomLibraryPath.
    void openDialogAddNewCustomLibraryPath();

    // Rebuilds the lists from the library folder now, on the calling thread, and tells the
    // listeners. The program itself lists on the pool (rescanPresetsInBackground).
    void rescanPresets();
    // Whether the lists are still waiting for their first listing of the folder (a new instance,
    // or a new library folder, lists it on the pool). Until it arrives they stay empty, and a
    // preset step waits for it.
    bool isWaitingForFirstListing() const noexcept { return ! firstListingTaken; }
    // The same scan on the shared pool (message thread): the lists stay as they are until it
    // has read the folder, then the message thread takes its result and tells the listeners as
    // rescanPresets does. While one of the same folder runs it serves the request (the program's
    // own changes of files made meanwhile are shown in the lists it brings), unless
    // restartRunning asks for a new one: the folder changed in a way it cannot have seen. When the
    // folder has changed otherwise since the running one read it, another follows it. A scan now,
    // in the background or not, replaces one still running.
    void rescanPresetsInBackground (bool restartRunning = false);
    bool isBackgroundScanPending() const noexcept { return backgroundScanGeneration != 0; }
    // Back to the default folder with fresh factory presets: an existing "Factory" subfolder
    // goes to the trash first. Does not write the defaults file. Presets that cannot be written
    // give one alert naming the folder and the reason, and are written at a later start
    // (finishFactoryInstall). initPresetsDefault then lists the folder again on the pool;
    // installPresetsDefault leaves the listing to the caller.
    void initPresetsDefault();
    void installPresetsDefault();
    // Whether the last install into the default Factory folder was cut short.
    bool isFactoryInstallUnfinished() const;
    // Writes the factory presets an unfinished install left out; never replaces, removes or
    // trashes a file, so what the user changed meanwhile stays. Does nothing after a complete
    // install. No scan, no notification.
    void finishFactoryInstall();
    // Writes the embedded factory presets into the folder, in the factory table's order, each
    // under its own file name (an existing file is replaced). Rows without data are skipped.
    // Returns how many were written.
    int installFactoryPresets (const juce::File& folder);

    // Lists (message thread) --------------------------------------------------------------
    const std::vector<KrPresetItemWithOptions>& getAllPresets() const noexcept { return allPresets; }
    const std::vector<KrPresetItemWithOptions>& getDisplayedPresets() const noexcept { return displayedPresets; }
    const juce::StringArray& getAuthorList() const noexcept { return authorList; }
    const juce::String& getSelectedAuthor() const noexcept { return selectedAuthor; }
    const juce::String& getSearchFilterText() const noexcept { return searchFilterText; }
    bool getShowOnlyFavoritePresets() const noexcept { return showOnlyFavoritePresets; }
    KrSortPresetsByTypes getSortPresetsByType() const noexcept { return sortPresetsByType; }

    void updateAuthorList();
    void filterPresetList();
    void sortAndFilterPresets();
    // Searches preset names, ignoring case, among the presets the last scan found.
    void setSearchFilterText (const juce::String& text);
    // An index outside the author list selects the empty author.
    void setSelectedAuthor (int index);
    void setShowOnlyFavoritePresets (bool show);
    void setSortPresetsByType (const KrSortPresetsByTypes& sortType);
    void setSelectPreset (const juce::String& name);

    bool containsPresetWithName (const juce::String& name) const;
    int indexOfPresetWithName (const juce::String& name) const;
    // The entry's name and author give its place in the lists: a caller changes neither.
    KrPresetItemWithOptions* findPresetWithName (const juce::String& name);
    // Takes the preset out of both lists.
    void removePresetWithName (const juce::String& name);
    // The file of the preset called name (any thread; never lists the folder): the file the
    // library lists for that name; when it lists none, "<name>.krvl" in the library folder. A
    // file of that file name that holds another preset is never the preset's file: whatever
    // writes one checks it first. Empty when no library folder is set or the name is refused.
    juce::String getPresetFilePath (const juce::String& name) const;
    // Whether the index behind the lists still holds: a listing of the library folder has arrived
    // and no folder of it has changed since but through the library's own operations. It looks at
    // every folder the listing read: never on the message thread (the pool asks it, see
    // lookForOutsideChanges).
    bool isListingCurrent() const;
    // Asks the pool whether another program has changed the library folder since the listing
    // behind the lists read it (message thread; the page asks at each name check, the list as a
    // row's menu opens). One look at a time, at a measured pace; what it finds, the library acts
    // on: the folder is listed again, and a save, rename or duplicate first waits for that listing.
    void lookForOutsideChanges();
    // Whether the pool found the folder changed since the listing behind the lists (message thread).
    bool isListingKnownBehind() const noexcept { return listingBehind; }

    // Saving and editing (message thread) ---------------------------------------------------
    // The document a preset file holds: the header, the description and the owner's preset
    // content (chord set, randomisation list, MIDI input channel, in the standalone program the
    // MIDI output), in the order of the file format.
    static std::unique_ptr<juce::XmlElement> createPresetDocument (KrLibraryOwner& owner,
                                                                   const KrPresetItemWithOptions& item);
    // Writes the preset and makes it the current one, into the preset's file (getPresetFilePath):
    // the one the library lists for the name, in whatever subfolder, else "<name>.krvl" in the
    // library folder. The name is cleaned first; an empty one saves nothing. A preset is replaced
    // only when replaceConfirmed says the user agreed: otherwise nothing is written and the save
    // ends asking first (isPresetOverrideNeeded), for the caller to ask. A file there that holds
    // another preset (or none) is never replaced: the save fails with the save alert, which names
    // the file and why. It decides on the index the listings keep and that one file; a change
    // elsewhere in the folder does not hold it up. The file is looked at and written on the pool:
    // the save is on its way (isNameCheckPending) until its end comes back here, which tells the
    // listeners (presetOverrideChecked) and takeSaveOutcome how it ended. Only before the first
    // listing, or when the pool has found the folder changed since the listing
    // (isListingKnownBehind), nothing is decided yet: the pool lists the folder, the name is
    // being checked (isNameCheckPending) and no outcome comes, for the caller to save again when
    // the list arrives; that listing decides, however the folder changed while it ran. A step
    // waiting for the first listing is dropped. One save at a time: a save asked for while one is
    // on its way is refused with no outcome (the page lets no second one start). When the fields
    // were filled from a preset (filledFrom), a description still as the lists show it is saved
    // as that preset's file holds it, whole (descriptionToSave, read on the pool).
    void savePreset (const KrPresetItemWithOptions& item, bool replaceConfirmed = false, const juce::String& filledFrom = {});
    // A save the caller waited with for a listing and can no longer finish (the save page goes
    // with its editor): the library makes it itself once a listing holds, or as the instance
    // closes, deciding on the lists as they stand then. There is no one left to ask: a preset of
    // the name is never replaced unless replaceConfirmed says the user agreed, and the alert then
    // says it was not saved, as it says why any save failed (the next editor shows it).
    void saveWithoutThePage (const KrPresetItemWithOptions& item, bool replaceConfirmed, const juce::String& filledFrom);
    // How a save ended: written, asking first (a preset of the name is there), or refused (its
    // alert has said why).
    enum class SaveOutcome
    {
        none,
        saved,
        asksFirst,
        refused
    };
    // How the last save of the (cleaned) name ended, once; none while it is on its way, or when
    // it ended for another name or was taken already.
    SaveOutcome takeSaveOutcome (const juce::String& name);
    // Whether a save is on its way on the pool (message thread).
    bool isSaveOnItsWay() const noexcept { return saveOnItsWay; }
    // Whether a save of the (cleaned) name would replace a preset: the list holds it. It answers
    // from the list and the index behind it, never from a listing on this thread: before the
    // first listing has arrived it cannot tell (isNameCheckPending), and when the folder has
    // changed since, the pool lists it and the list that arrives tells the listeners again.
    // Tells the listeners.
    void checkIfPresetShouldBeOverride (juce::String name);
    bool isPresetOverrideNeeded() const noexcept { return presetOverrideNeeded; }
    // Whether the last check or save of a name waits for a listing of the folder to tell, or a
    // save is on its way on the pool.
    bool isNameCheckPending() const noexcept { return nameCheckPending || saveOnItsWay; }
    bool setPresetAuthor (int index, const juce::String& author);
    // Rewrites the description of the preset being edited (by name: the list may have changed).
    // A text that is what the lists show of the file's description (its cut) leaves the whole
    // description in the file. A failure to write names the file (or the library folder, when
    // the preset has no file) and the reason, as KrAlerts::folderAndReason writes them.
    juce::Result setPresetDescription (const juce::String& text);
    // The description to save for a field that was filled with the named preset's description
    // as the lists show it (its cut) and now holds `shown`: the file's whole description when
    // the text is still as shown, else `shown`.
    juce::String descriptionToSave (const juce::String& presetName, const juce::String& shown) const;
    // The same, from the file of that preset (any thread).
    static juce::String descriptionToSave (const juce::File& presetFile, const juce::String& presetName, const juce::String& shown);
    void setEditDescriptionActive (int index, bool active);
    bool isEditDescriptionActive() const noexcept { return editDescriptionActive; }
    // The displayed row of the preset being edited, -1 when none or not displayed.
    int getEditedPresetIndex() const noexcept { return editedPresetIndex; }

    // File operations (message thread) ------------------------------------------------------
    // A name already listed is told as a clash (the list shows the old name again); another file
    // of the new name in the preset's folder is never replaced, and the refusal names it and says
    // why, as any other failure names the file and the reason; the list then shows the files as
    // they are. Decided as a save is: while the pool knows the list to be behind the disk (or
    // before the first listing) the rename waits for the pool's next listing (and false comes back).
    // The files are looked at and moved on the pool: true says the move is on its way (the list
    // shows the new name once it has landed), false that it was refused here or waits.
    bool renamePreset (int index, const juce::String& newName);
    // Writes a copy under the first free " Copy" name into the library folder, read and written
    // on the pool; like a rename it waits for the next listing while the list is known to be
    // behind the disk.
    void duplicatePreset (const juce::String& name);
    // Whether a save, rename or duplicate still works on its files on the pool (message thread).
    bool isFileWorkOnItsWay() const noexcept { return ! fileWork.empty(); }
    // Asks first; a confirmed removal moves the file to the trash.
    void removePreset (juce::String name);
    void setPresetFavorite (const juce::String& name);
    void openExportPresetDialog (const juce::String& name);
    void openImportPresetsDialog();
    // Files and folders by full path (the import dialog's choice, files dropped on the editor).
    // Copies them into the library folder on the import job's thread behind a progress window;
    // ignored while an import runs.
    void importPresetFiles (const juce::StringArray& paths);
    const KrImportFilesJob* getImportJob() const noexcept { return importJob.get(); }

    // Replaces the way questions reach the user (tests answer them themselves).
    void setUserDialogs (std::shared_ptr<KrUserDialogs> dialogs);
    const juce::FileChooser* getFileChooser() const noexcept { return fileChooser.get(); }

    // Current and selected preset (any thread) --------------------------------------------
    juce::String getCurrentPresetName() const;
    juce::String getSelectedPresetName() const;
    // Forgets the loaded and the selected preset. Takes no library lock: the chords model calls
    // it under its own lock.
    void reset();

    // Loading -------------------------------------------------------------------------------
    // The entry after / before the current one in the displayed list (wrapping), or a random
    // one; a row that cannot be loaded is passed over for the next one in the same direction
    // (after a random row, the rows after it), and when none can be, one alert says why. From
    // another thread (MIDI learn on the audio thread) the request is passed to the message
    // thread. Before the first listing has arrived the steps wait for it and add up (three
    // presses of next are three rows on, a random press starts from a random row), and then run
    // as one undo step; a later explicit choice drops them (dropWaitingStep).
    void loadNextPreset();
    void loadPreviousPreset();
    void loadRandomPreset();
    // Whether a preset step waits for the first listing (message thread).
    bool isStepWaitingForListing() const;
    // The user chose otherwise (loaded or saved a preset, edited, a host state came in): a step
    // still waiting for the first listing never runs. Any thread.
    void dropWaitingStep() noexcept { ++explicitChoices; }
    // Queues a load of the named preset on the shared pool and returns; it starts at once,
    // whatever else the pool is doing. A newer request replaces an older one of this instance
    // that has not been applied yet; other instances' loads are never touched. A preset that
    // cannot be loaded gives an alert naming its file and the reason; a row whose file has gone
    // leaves the lists. A step waiting for the first listing is dropped.
    void loadPresetWithName (const juce::String& name);
    // Removes this instance's queued loads and waits for a running one; later requests are
    // ignored. Called before the instance's models go; never under the processor's lock.
    void stopLoadJobs();
    // What the user asked of the files is done before the instance goes: the operations waiting
    // for a listing decide on the lists as they stand (no listing comes any more; each still looks
    // at its one file right before it writes), and the file work the pool has not run, this thread
    // runs, in order, each ending here as it would have (a failure's alert among it). No listing,
    // look or file work starts on the pool after it. Called before the instance's models go (the
    // destructor calls it too); message thread.
    void finishFileWorkBeforeClosing();

    // The "libraryManager" element of the host state; presets never carry it.
    void saveStateToXml (juce::XmlElement* root, bool asPreset);
    // A host state's part at once: its browser settings, then its name under the put-in-place
    // lock (nameStateInPlace). A state that names no preset leaves none.
    void loadStateFromXml (const juce::XmlElement* root, bool asPreset);
    // The same in two steps, for an owner that puts the state's chord set in place: the browser
    // settings are taken now and the preset the state names comes back (empty when it names
    // none); nameStateInPlace then makes it the current one under the put-in-place lock, in the
    // same hold as the chord set, so that a load put in place before it never lands its name
    // after it.
    juce::String readStateFromXml (const juce::XmlElement& root);
    // Under the put-in-place lock: swaps name with the current preset's (the caller frees the
    // old one after the hold) and counts it as what named the preset in place. The listeners
    // hear of it once the hold has been let go.
    void nameStateInPlace (juce::String& name) noexcept;

    class LoadProjectJob;
    class ScanPresetsJob;

private:
    friend class KrImportFilesJob;

    void updatePresetList();
    // The lists go back to waiting for a listing, of the library folder now set, which starts on
    // the pool; what they held is freed there.
    void listNewFolder();
    PresetFilter currentFilter() const;
    // The edited preset's row in the displayed list, after the list changed.
    void followEditedPreset();
    void takeScan (KrPresetScan& scan);
    // A listing of the folder that a scan has just made, before it reads the files: until the
    // lists have one of that folder, a load on the pool looks for its preset's file in it
    // (any thread).
    void offerListing (const std::shared_ptr<KrPresetFileIndex>& listing) const;
    // Runs an operation that decides on preset names now, unless the list is still to come or
    // known to be behind the disk: the pool then lists the folder and the operation runs once
    // that listing has arrived (message thread). Whether it ran now.
    bool runWithCurrentListing (std::function<void()> operation);
    // Whether a name can be decided on now: the first listing has arrived and the pool has not
    // found the folder changed since (message thread).
    bool canDecideOnNames() const;
    // What waits for a listing needs one that started after the change the pool found (the
    // running one when it did, else a new one).
    void awaitListing();
    // After a listing was taken: the operations that waited for it run (it decides, even when the
    // folder changed while it ran); when the folder had changed by its end and someone asked
    // meanwhile, the next one is scheduled at a measured pace.
    void listingTaken (juce::uint32 generation, bool changedWhileListing);
    // The next listing, after a rest as long as the last one took (at least a second).
    void scheduleListing();
    void startLook();
    void outsideChangesLookedFor (const void* index, juce::uint32 generation, juce::uint32 ownChangesBefore, bool holds,
                                  double milliseconds);

    // The file of the preset called name, as the index behind the lists tells it (any thread):
    // listed when the library lists one for the name, known when the index knows the folder's
    // presets at all.
    struct PresetFile
    {
        juce::File file;
        bool listed = false;
        bool known = false;
    };

    PresetFile lookUpPresetFile (const juce::String& name) const;
    // Before any listing has reached the lists (on the pool, never the message thread): the first
    // file named after the preset that holds it, as the running scan's listing or one made now
    // finds them; else "<name>.krvl" in the library folder.
    juce::File findBeforeTheFirstListing (const juce::String& name) const;
    void takeBackgroundScan (std::shared_ptr<KrPresetScan> scan, juce::uint32 generation, bool changedWhileListing,
                             double milliseconds);
    // Stops this instance's background scan: the queued one goes, a running one is told to stop
    // and, when waitForRunning is true, waited for.
    void stopBackgroundScan (bool waitForRunning);
    // A change of the manager's own to one preset's file: the file as it is now (gone when
    // removed) and the name of the entry it replaces, if any.
    struct FileChange
    {
        juce::File file;
        std::optional<juce::String> replacedName;
    };

    // After the manager itself has written, renamed or removed one preset's file: the lists as a
    // scan would now find them for that file (its entry read again, or dropped when it is gone;
    // the entry of replacedName, when given, dropped first), at once; then a scan on the pool
    // takes in whatever else has changed. A file operation thus never waits for a whole scan.
    // Before the folder's first listing has arrived the lists stay as they are; the change shows
    // in the list that arrives.
    void presetFileChanged (const juce::File& file, const std::optional<juce::String>& replacedName = {});
    void presetFilesChanged (const std::vector<FileChange>& changes);
    // Records the change for the lists a scan still running brings (it may have read the folder
    // before the change).
    void noteChangeForRunningScan (const FileChange& change);
    // Shows changes in the lists at once, in one pass over them, and tells the listeners.
    void showFileChanges (const std::vector<FileChange>& changes);
    // Drops the entries of those names and puts the given ones in their places (and where the
    // filter shows them), in one pass over the lists after the first change; tells the listeners.
    void replaceEntries (const std::unordered_set<juce::String>& dropped, std::vector<KrPresetItemWithOptions> entries);
    // Takes the entries of those names out of the lists and the index: a few, each from its place
    // (giving the authors of the entries taken), or many, in one pass.
    std::unordered_set<juce::String> dropFew (const std::unordered_set<juce::String>& dropped,
                                              const std::unordered_set<juce::String>& added);
    void dropMany (const std::function<bool (const juce::String&)>& leaves);
    // The authors of the entries that left, when known: only they may have gone.
    void keepAuthorListInStep (const juce::StringArray& newAuthors, const std::optional<std::unordered_set<juce::String>>& leftAuthors);
    // Runs a change of the manager's own to preset files (a write, a move, a removal) and, when it
    // succeeds, tells the index the file written and the file removed (either may be none), and
    // the presets they now hold or held (empty when no preset's file changes hands).
    struct IndexChange
    {
        juce::File written;
        juce::String writtenPreset;
        juce::File removed;
        juce::String removedPreset;
    };

    juce::Result changeFiles (const std::function<juce::Result()>& change, const IndexChange& what);
    // Tells the index behind the lists (and a running scan's, when it takes it) of a change made
    // already, with the times of the folders taken right before it.
    void tellIndex (const IndexChange& what, const KrPresetFileIndex::FolderTime& writtenBefore,
                    const KrPresetFileIndex::FolderTime& removedBefore);
    void installIntoNewFactoryFolder (const juce::File& factoryFolder);
    void writeMissingFactoryPresets (const juce::File& factoryFolder);
    void reportFactoryInstallFailure (const juce::File& factoryFolder, const juce::String& reason);
    void showAlert (int kind, const juce::String& subject, std::function<void (int)> onResult = nullptr);
    void launchChooser (const KrUserDialogs::ChooserRequest& request, KrUserDialogs::ChooserResult onChosen);
    juce::File dialogStartLocation() const;
    void removeConfirmed (const juce::String& name);
    // A save decided on the index: what the pool is to write, and how it went there.
    struct SaveOnThePool
    {
        juce::String name;
        juce::File target;
        bool replaceConfirmed = false;
        bool listed = false;    // the lists hold a preset of the name
        bool noOneAsks = false; // made without the page (saveWithoutThePage)
        std::shared_ptr<juce::XmlElement> document;
        // The file of the preset the fields were filled from, and the description as they hold it.
        juce::File filledFrom;
        juce::String filledFromName, shownDescription;
    };

    struct SaveEnd
    {
        SaveOutcome outcome = SaveOutcome::none;
        juce::String whyNot;
        KrPresetFileIndex::FolderTime writtenBefore;
    };

    // The save's one file, looked at and written on the pool (any thread).
    static SaveEnd saveOnThePool (const SaveOnThePool& save);
    // The disk part of a file operation: run on the pool, one at a time in the order asked, it
    // gives what is then done here (message thread); then the next one starts. An instance that
    // closes does what is left of them itself before it goes (finishFileWorkBeforeClosing).
    using FileWork = std::function<std::function<void()>()>;

    struct QueuedFileWork
    {
        explicit QueuedFileWork (FileWork w) : work (std::move (w)) {}

        const FileWork work;
        std::function<void()> end; // once work has run
        // By the pool's job or by the closing instance, whichever comes first.
        std::atomic<bool> taken { false };
    };

    void runFileWork (FileWork work);
    void startFileWork();
    void fileWorkEnded (const std::shared_ptr<QueuedFileWork>& ended);
    // A save decided on the lists as they stand: its file is looked at and written on the pool.
    void startSave (const KrPresetItemWithOptions& preset, bool replaceConfirmed, const juce::String& filledFrom, bool noOneAsks,
                    std::shared_ptr<juce::XmlElement> document = nullptr);
    void saveEnded (const SaveOnThePool& save, const SaveEnd& end);
    // What rename and duplicate do once the listing holds.
    bool renameListedPreset (const juce::String& oldName, const juce::String& newName);
    void renameEnded (const juce::String& oldName, const juce::String& newName, const juce::File& target,
                      const juce::Result& renamed, const IndexChange& change, const KrPresetFileIndex::FolderTime& writtenBefore,
                      const KrPresetFileIndex::FolderTime& removedBefore);
    void duplicateListedPreset (const juce::String& name);
    // A file operation on the named preset failed: one alert of the kind names the preset, its
    // file (the library folder when it has none) and the reason; then showAsTheFileHolds.
    void presetFileFailed (int kind, const juce::String& name, const juce::File& file, const juce::String& reason);
    // The preset's entry read again from its file: what the file holds now, or no entry when the
    // preset has no file any more (removed or renamed outside; the scan that follows lists a
    // renamed one under its new name).
    void showAsTheFileHolds (const juce::String& name);
    // Moves the preset's file to the target and writes the new name into it; a failure names
    // the file (or the library folder) and the reason, as KrAlerts::folderAndReason writes them
    // (any thread).
    static juce::Result renamePresetFile (const juce::String& oldName, const juce::File& file, const juce::File& target,
                                          const juce::String& newName, const juce::File& libraryFolder);
    void exportPresetTo (const juce::String& name, juce::File target);
    void importFinished (KrImportFilesJob& job);
    // The presets an import copied in: in the index and the lists at once.
    void showCopiedPresets (const std::vector<KrImportFilesJob::Copy>& copies);
    void replaceClashingPresets (const juce::Array<KrImportFilesJob::Clash>& clashes);

    // Why a preset could not be loaded: its file (none when no file of its name was found) and
    // the reason; gone when the file the last listing found for it is no longer there.
    struct LoadFailure
    {
        juce::String name;
        juce::File file;
        juce::String reason;
        bool gone = false;
    };

    // What a load found of the names it could not load: the first failure (for the alert), how
    // many there were, and the names whose files have gone (which leave the lists). Made and freed
    // on the pool: a step over a library whose files have all gone fails on every row.
    struct LoadFailures
    {
        LoadFailure first;
        int count = 0;
        std::unordered_set<juce::String> gone;
    };

    // A preset step: rows on from the current one (back when negative), after a random row when
    // random is set. While the first listing is awaited it waits for it, added to a step that
    // already waits.
    void step (int offset, bool random);
    void loadFrom (int offset, bool random);
    // Loads the first of the names that can be loaded, in their order.
    void loadFirstLoadable (std::vector<juce::String> names);
    void runStepWaitingForListing();
    void loadFailed (const LoadFailures& failures);
    void dropGonePresets (const std::unordered_set<juce::String>& gone);
    // Frees what the message thread is done with on the pool (the last owner of it).
    void freeOnThePool (std::shared_ptr<const void> held) const;
    void applyLoadedPreset (const juce::String& name);
    bool isLatestLoad (juce::uint32 generation) const noexcept { return loadGeneration.load() == generation; }
    void notifyCurrentPresetChanged();

    juce::String selectedPresetName;
    juce::String selectedAuthor { allAuthors };
    KrLibraryOwner& owner;
    juce::File libraryPath;
    std::vector<KrPresetItemWithOptions> allPresets;
    // The author of each name of allPresets, which with the name tells where the entry stands in
    // allPresets and displayedPresets (both in the list's order).
    std::unordered_map<juce::String, juce::String> presetIndex;
    std::vector<KrPresetItemWithOptions> displayedPresets;
    // The listing behind the lists, with the file of each listed preset (see getPresetFilePath);
    // a lookup on any thread reads it under fileIndexLock, which guards nothing else and is never
    // held while anything else is called.
    std::shared_ptr<KrPresetFileIndex> fileIndex;
    // A running scan's listing, before its files are read, and a listing a load on the pool made
    // before the first list arrived; under fileIndexLock.
    mutable std::shared_ptr<KrPresetFileIndex> offeredListing;
    mutable std::mutex fileIndexLock;
    // Whether a listing of the library folder has reached the lists yet; preset steps wait
    // meanwhile (message thread).
    std::atomic<bool> firstListingTaken { false };

    // A preset step asked for before the first listing (message thread): how many rows on, and
    // whether from a random row. It runs only while no explicit choice came since it was asked.
    struct WaitingStep
    {
        int offset = 0;
        bool random = false;
        juce::uint32 choices = 0;
    };

    std::optional<WaitingStep> waitingStep;
    std::atomic<juce::uint32> explicitChoices { 0 };

    // The last step whose load has not landed yet (message thread): the row it started from and
    // how many rows on it went, with its load's generation. A step while it is on its way goes
    // on from where that one goes, not from the preset still loaded, so presses that come
    // together (a block that plays the input of several) are each a step of their own.
    struct StepOnItsWay
    {
        juce::String from;
        int offset = 0;
        juce::uint32 generation = 0;
    };

    std::optional<StepOnItsWay> stepOnItsWay;
    void loadLanded (juce::uint32 generation);
    KrSortPresetsByTypes sortPresetsByType = sortByAuthorThenName;
    juce::String currentPresetName;
    juce::String searchFilterText;
    juce::CriticalSection lock;
    KrListenerList<Listener> listeners;
    bool presetOverrideNeeded = false;
    bool nameCheckPending = false;
    // A save on the pool, and how the last one ended and for which name (message thread).
    bool saveOnItsWay = false;
    std::optional<std::pair<juce::String, SaveOutcome>> lastSaveOutcome;
    // The file operations whose disk part runs or waits its turn; the first one runs.
    std::deque<std::shared_ptr<QueuedFileWork>> fileWork;
    // The instance is going: no listing, look or pool work starts any more (message thread).
    bool closing = false;
    // Operations that decide on preset names, waiting for a listing that holds (message thread).
    std::vector<std::function<void()>> waitingForListing;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::Array<juce::File> importFiles;
    juce::StringArray authorList;
    bool editDescriptionActive = false;
    int editedPresetIndex = -1;
    juce::String editedPresetName;
    bool showOnlyFavoritePresets = false;
    std::shared_ptr<KrUserDialogs> userDialogs = std::make_shared<KrUserDialogs>();
    std::unique_ptr<KrImportFilesJob> importJob;
    // Whether the import that ended last copied any file into the library.
    bool importCopiedFiles = false;
    // Message thread only: every scan takes the next generation; a background scan's result is
    // taken only while no scan has started since. backgroundScanGeneration is that of the
    // background scan not taken yet, 0 when there is none, and backgroundScanFolder the folder it
    // lists.
    juce::uint32 scanGeneration = 0;
    juce::uint32 backgroundScanGeneration = 0;
    juce::File backgroundScanFolder;
    // Whether a listing was asked for while that scan ran: when the folder has changed since the
    // scan read it, another one follows it (at a measured pace).
    bool listingAskedDuringScan = false;
    // What the pool found of changes from outside (message thread): whether the folder changed
    // since the listing behind the lists, and the scan generation then (a listing started after it
    // has seen the change); the listing the waiting operations need; whether a look runs, and
    // when the next may start; when the last listing ended and how long it took.
    bool listingBehind = false;
    juce::uint32 behindFoundAt = 0;
    juce::uint32 neededListing = 0;
    // A save waits for a listing; it has arrived, and the save decides on it when it comes again.
    bool saveWaitsForListing = false;
    bool waitedSaveMayDecide = false;
    bool lookingForChanges = false;
    bool lookAgain = false;
    // The library's own file changes told to the index so far (a look that began before one
    // cannot tell it from another program's), and a look to make once the file work on its way
    // has ended.
    juce::uint32 ownFileChanges = 0;
    bool lookAfterFileWork = false;
    double nextLookMs = 0;
    double lastListingEndMs = 0, lastListingMs = 0;

    struct ListingTimer : juce::Timer
    {
        explicit ListingTimer (KrLibraryManager& l) : library (l) {}
        void timerCallback() override;
        KrLibraryManager& library;
    };

    ListingTimer listingTimer { *this };
    // The manager's own changes of files made while that scan runs, for the lists and the file
    // index it brings (message thread).
    std::vector<FileChange> changesDuringScan;
    std::vector<std::function<void (KrPresetFileIndex&)>> indexChangesDuringScan;

    // Guards only the current and selected names (read by the UI while a load completes or a
    // host restores state); never held while anything else is called.
    mutable juce::SpinLock namesLock;
    std::atomic<juce::uint32> loadGeneration { 0 };
    // Counts what named the preset in place: a load put in place, a host state, a reset. A load's
    // name lands later from the message thread, and only while nothing named another since: a
    // newer load put in place before it landed, or a reset, keeps its own name.
    std::atomic<juce::uint32> presetNamings { 0 };
    std::atomic<bool> loadsStopped { false };
    KrPostedCalls<KrLibraryManager> messageThreadCalls { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (KrLibraryManager)
    JUCE_DECLARE_NON_COPYABLE (KrLibraryManager)
};
