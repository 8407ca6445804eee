import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro
import Tavro.Design

// The Record page: today's narrative, time per category and segments, newest first. While
// recording it shows what the core keeps live; otherwise it asks the core for today's
// summary each time it appears or recording stops.
Item {
    id: page

    objectName: "recordPage"

    // The last summary this page loaded; kept across changes of the recording state.
    property var summary: null
    property bool loading: false
    // The token of the latest load: older answers are ignored.
    property int request: -1
    // Category records, as the core publishes them.
    readonly property var categories: Core.categories
    // The reclassification waiting for the store: {token, segment, name}.
    property var reclassifying: null
    // The menu that moves a segment to another category.
    readonly property alias reclassifyMenu: reclassifyMenu
    // The position (in the summary's order) of the one segment whose evidence is open.
    property int expanded: -1

    // The core's live summary as this page last took it: while nobody can see the page it
    // keeps the last one, so a summary published every few seconds redraws nothing unseen.
    property var live: null
    // The live summary while recording (the page's own until the first one arrives).
    readonly property var shown: Core.recording && live ? live : summary
    readonly property bool hasSegments: (shown?.segments ?? []).length > 0
    readonly property bool bodyShown: Core.recording ? hasSegments : !!summary
    // The live narrative, unless it was written before the shown span began or no model
    // wrote it (the empty summary of a day with nothing described yet, which the segments
    // shown already contradict).
    readonly property var liveNarrative: {
        Core.liveNarrative;
        const narrative = Core.recording && bodyShown ? Core.liveNarrativeFor(shown?.fromMs ?? 0) : null;
        return narrative && (narrative.model ?? "") !== "" ? narrative : null;
    }
    readonly property real columnWidth: Math.max(0, Math.min(width - 64, 760))
    // The frames of the shown span still waiting for their text. While recording the live
    // summary counts them at each tick; otherwise a loaded summary holds the count of when it
    // was made (a cached one, of when it was cached), so the count is asked for afresh, and
    // again while any wait: they are read, or given up, after recording stops too.
    property int pendingNow: -1
    property int pendingRequest: -1
    readonly property int pending: Core.recording || pendingNow < 0 ? (shown?.pending ?? 0) : pendingNow

    function reload() {
        page.loading = true;
        page.request = Core.summarizeSession(Format.startOfTodayMs(), Date.now());
    }

    function askPending() {
        if (!Core.recording && page.summary)
            page.pendingRequest = Core.pendingFrames(page.summary.fromMs ?? 0, page.summary.toMs ?? 0);
    }

    function toggleEvidence(position) {
        page.expanded = page.expanded === position ? -1 : position;
    }

    function reclassify(segment, name) {
        page.reclassifying = {
            token: Core.reclassifySegment(segment, name),
            segment: segment,
            name: name
        };
    }

    function reclassified(segment, name) {
        const billable = ViewText.billableFor(page.categories, name);
        if (Core.recording) {
            Core.recomputeLiveNow();
            return;
        }
        if (page.summary)
            page.summary = ViewText.reclassified(page.summary, segment, name, billable);
    }

    function openMenu(row, segment) {
        reclassifyMenu.segment = segment;
        reclassifyMenu.popup(row, 0, row.height);
    }

    onBodyShownChanged: if (!bodyShown)
        expanded = -1
    Binding {
        target: page
        property: "live"
        value: Core.liveSummary
        when: page.WindowPresence.onScreen
        restoreMode: Binding.RestoreNone
    }

    Component.onCompleted: {
        Core.reloadData();
        if (!Core.recording)
            reload();
    }

    Connections {
        target: Core

        function onRecordingChanged() {
            if (!Core.recording)
                page.reload();
        }

        function onChangeDone(token, ok) {
            const asked = page.reclassifying;
            if (!asked || token !== asked.token)
                return;
            page.reclassifying = null;
            if (ok)
                page.reclassified(asked.segment, asked.name);
        }

        function onSummaryReady(token, result) {
            if (token !== page.request)
                return;
            page.summary = result;
            page.loading = false;
            page.pendingNow = -1;
            page.askPending();
        }

        function onPendingFramesReady(token, count) {
            if (token === page.pendingRequest)
                page.pendingNow = count;
        }
    }

    Timer {
        interval: 5000
        repeat: true
        running: page.pendingNow > 0 && !Core.recording && page.WindowPresence.onScreen
        onTriggered: page.askPending()
    }

    KeyedListModel {
        id: stream

        keyField: "key"
        items: page.bodyShown ? ViewText.segmentEntries(page.shown?.segments ?? [], page.shown?.toMs ?? 0) : []
    }

    ListView {
        id: list

        objectName: "segmentStream"
        anchors.fill: parent
        // Rows scrolled above the page stay under the toolbar instead of over it, where they
        // would also take its clicks.
        clip: true
        model: stream
        focus: true
        activeFocusOnTab: true
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: false
        cacheBuffer: 400

        ScrollBar.vertical: ScrollBar {
            policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        // Components below reach this file's ids, which qmllint of Qt 6.4 cannot follow.
        // qmllint disable unqualified
        header: Item {
            // The height the view last placed this header at.
            property real placedHeight: 0

            width: list.width
            height: top.implicitHeight + 32 + (stream.count > 0 ? 20 : 0)

            // A header that grows (the live banner appears, a narrative arrives) would push
            // its own top out of view: a page read from the top stays at the top.
            onHeightChanged: {
                const grown = Math.max(height - placedHeight, 0);
                placedHeight = height;
                if (!list.moving && list.contentY - list.originY <= grown + 1)
                    Qt.callLater(list.positionViewAtBeginning);
            }

            ColumnLayout {
                id: top

                x: 32
                y: 32
                width: page.columnWidth
                spacing: 24

                PageHeader {
                    Layout.fillWidth: true
                    title: "Today"
                    subtitle: Core.recording ? "Summarizing your work as you go." : "What you actually did today, written up."
                }

                SaveProblemNotice {
                    Layout.fillWidth: true
                }

                LiveBanner {
                    objectName: "liveBanner"
                    Layout.fillWidth: true
                    visible: Core.recording
                }

                Text {
                    objectName: "statusText"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: Core.recording ? (page.hasSegments ? "" : "Watching your screen. Your breakdown appears as each capture lands…") : (!page.summary && page.loading ? "Analyzing your day…" : "")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.font(14)
                    color: Theme.textSubtle
                }

                // Nothing loaded, or a day without segments: the one note that says so, and the
                // way to start.
                EmptyCard {
                    objectName: "emptyCard"
                    Layout.fillWidth: true
                    visible: !Core.recording && (page.summary ? !page.hasSegments : !page.loading)
                    message: "No described activity yet. Record a session and it shows up here."

                    PillButton {
                        objectName: "emptyCardStart"
                        text: "Start recording"
                        symbol: "record.circle"
                        prominent: true
                        raised: false
                        onClicked: Core.startRecording()
                    }
                }

                Loader {
                    objectName: "body"
                    Layout.fillWidth: true
                    active: page.bodyShown
                    // An empty day's body shows only frames still waiting, when there are any.
                    visible: active && (page.hasSegments || page.pending > 0)

                    sourceComponent: BreakdownBody {
                        summary: page.shown ?? ({})
                        liveNarrative: page.liveNarrative
                        pending: page.pending
                        nowMs: {
                            page.live;
                            Core.liveNarrative;
                            return Date.now();
                        }
                    }
                }
            }
        }

        delegate: SegmentEntry {
            x: 32
            width: page.columnWidth
            expanded: item.position === page.expanded
            onToggled: page.toggleEvidence(item.position)
            onMenuRequested: row => page.openMenu(row, item.segment)
            summaryModel: page.shown?.model ?? ""
        }

        // qmllint enable unqualified
        footer: Item {
            height: 32
        }
    }

    ThemedMenu {
        id: reclassifyMenu

        property var segment: ({})

        objectName: "reclassifyMenu"

        ThemedMenuItem {
            text: "Reclassify as…"
            enabled: false
        }

        // Components below reach this file's ids, which qmllint of Qt 6.4 cannot follow.
        // qmllint disable unqualified
        Instantiator {
            model: ViewText.categoryNames(page.categories, false)

            delegate: ThemedMenuItem {
                required property string modelData

                text: Format.outside(modelData)
                onTriggered: page.reclassify(reclassifyMenu.segment, modelData)
            }

            onObjectAdded: (index, object) => reclassifyMenu.insertItem(index + 1, object)
            onObjectRemoved: (index, object) => reclassifyMenu.removeItem(object)
        }
        // qmllint enable unqualified
    }
}
