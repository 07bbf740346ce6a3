# Cases of the portable test programs that do not hold on Windows yet, each for a reason in the
# test, not in the program; left out of the Windows run by a filter until the test is adapted.
# Texts: the expectation is a UTF-8 literal, while the program's texts are in the system code
# page (code page 932 here: Shift-JIS); wrap it in SystemText or build it from the layer's texts.
# Separators: the expectation spells paths with '/', the Windows paths have '\'.
# Reasons: the expectation is the English POSIX error text; Windows gives its own.
set(ZANDREL_WINDOWS_PENDING_engine_tests
    ConvertFileTest.SourceThatDoesNotOpenWritesNothing      # reasons
    ConvertFileTest.StopInFolderModeKeepsTheLinesBefore)    # texts
set(ZANDREL_WINDOWS_PENDING_drop_tests
    # the fixture writes through std::ofstream, which stops at MAX_PATH
    FolderTreeTest.DeepTreesFinish
    # "/" is no root on Windows ("C:\" is)
    FolderTreeTest.RootAndVanishedFolderCreateNothing
    # a case names its file "nul", the NUL device for std::ofstream
    HoldsText.DecidesAsGitDoes)
set(ZANDREL_WINDOWS_PENDING_cli_tests
    Cli.AsksOnStderrAndReadsAnswers                          # texts
    Cli.EndOfInputCancelsAndFailsTheRun                      # texts
    Cli.MirrorsAFolderGivenRelatively                        # texts
    Cli.RefusedDropsExitWithOne                              # texts
    # names are text in the code page on Windows, not any bytes
    Cli.NamesAreBytes
    # a Windows command line holds at most 32,767 characters
    Cli.NamesOfOneHundredKilobytes
    CliFailures.EachFailureIsReportedWithItsReason           # texts, reasons
    CliProject.AStoppedBatchSaysWhatItMadeOrRemovesIt        # texts, separators
    CliProject.AFileWrittenTwiceIsListedOnce                 # texts, separators
    CliProject.ExcludedPathsAreLeftOutAndThePreviewShowsTheSame  # texts, separators
    CliProject.RemovingNeverTouchesWhatTheBatchDidNotCreate  # texts, separators
    CliProject.UnlistedFilesAreSkippedCopiedOrConvertedAsText  # texts
    Cli.QuestionsInUtf16TextShowTheirLineToo)                # texts
set(ZANDREL_WINDOWS_PENDING_utf16_tests
    SubstituteUtf16.CaseFormsAndAnswersInBothByteOrders      # texts
    SubstituteUtf16.FolderQuestionAndStateAcrossLines        # texts
    SubstituteUtf16.ShiftJisNamesAreDecodedAndVariantsNamedInTheirBytes  # texts
    Utf16Cli.ConvertsADroppedFileAndCopiesUnsoundTextUnchanged  # texts
    Utf16FileTest.StopsAreThoseOfByteText)                   # texts
