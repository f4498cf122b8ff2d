// SPDX-License-Identifier: GPL-2.0-or-later
// Compiles a help project (.hhp) into a compiled help file, as chmcmd does, with two
// differences that other help readers and reproducible builds need:
// - the context map names the file's own pages ("principal.html"), not the paths the
//   pages had on the machine that compiled them;
// - the bytes depend on the sources only: the two clock stamps of the format are written
//   as 0, and the index is kept as its text sitemap (the compiler's binary index carries
//   bytes it never sets).
// Usage: HelpCompile PROJECT.hhp   (run from the project's folder)
program HelpCompile;

{$mode objfpc}{$H+}

uses
  Classes, SysUtils, chmfilewriter, chmwriter, chmsitemap;

type
  TPageProject = class(TChmProject)
  public
    procedure WritePages(AOut: TStream);
  end;

var
  Failed: Boolean = False;

procedure Report(Project: TChmProject; ErrorKind: TChmProjectErrorKind; Msg: String;
  DetailLevel: Integer = 0);
begin
  if ErrorKind in [chmerror, chmwarning] then
  begin
    WriteLn(StdErr, ChmErrorKindText[ErrorKind], ': ', Msg);
    Failed := True;
  end;
end;

procedure TPageProject.WritePages(AOut: TStream);
var
  Writer: TChmWriter;
  Toc: TChmSiteMap;
  Node: TChmContextNode;
  I: Integer;
begin
  LoadSitemaps;
  if ScanHtmlContents then
    ScanHtml;
  Toc := nil;
  if (TableOfContentsFileName <> '') and FileExists(ProjectDir + TableOfContentsFileName) then
  begin
    Toc := TChmSiteMap.Create(stTOC);
    Toc.LoadFromFile(ProjectDir + TableOfContentsFileName);
  end;
  Writer := TChmWriter.Create(AOut, False);
  try
    Writer.OnGetFileData := @GetData;
    Writer.OnLastFile := @LastFileAdded;
    Writer.FilesToCompress.AddStrings(Files);
    Writer.FilesToCompress.AddStrings(OtherFiles);
    Writer.DefaultPage := DefaultPage;
    Writer.Title := Title;
    Writer.DefaultFont := DefaultFont;
    Writer.FullTextSearch := MakeSearchable;
    Writer.HasBinaryTOC := MakeBinaryTOC;
    Writer.HasBinaryIndex := MakeBinaryIndex;
    Writer.IndexName := IndexFileName;
    Writer.TocName := TableOfContentsFileName;
    Writer.ReadmeMessage := ReadmeMessage;
    Writer.DefaultWindow := DefaultWindow;
    Writer.LocaleID := LocaleID;
    for I := 0 to Files.Count - 1 do
    begin
      Node := TChmContextNode(Files.Objects[I]);
      if Assigned(Node) and (Node.ContextNumber <> 0) then
        Writer.AddContext(Node.ContextNumber, Files[I]);
    end;
    if Windows.Count > 0 then
      Writer.Windows := Windows;
    if MergeFiles.Count > 0 then
      Writer.MergeFiles := MergeFiles;
    Writer.TocSitemap := Toc;
    Writer.Execute;
  finally
    Writer.Free;
    Toc.Free;
  end;
end;

// The file header's stamp (bytes 16 to 19) and the first record of #SYSTEM (code 10, four
// bytes of time of day), which lies in the uncompressed section whose offset the version 3
// header gives at byte 88.
function ClearClockStamps(Bytes: TMemoryStream): Boolean;
const
  SystemStart: array[0..7] of Byte = (3, 0, 0, 0, 10, 0, 4, 0);
var
  P: PByte;
  Section0, At: Int64;
begin
  Result := False;
  P := Bytes.Memory;
  if (Bytes.Size < 96) or (PLongWord(P + 4)^ <> 3) then
    Exit;
  FillChar((P + 16)^, 4, 0);
  Section0 := PInt64(P + 88)^;
  At := Section0;
  while At + 12 <= Bytes.Size do
  begin
    if CompareByte((P + At)^, SystemStart, 8) = 0 then
    begin
      FillChar((P + At + 8)^, 4, 0);
      Exit(True);
    end;
    Inc(At);
  end;
end;

var
  Project: TPageProject;
  Output: TMemoryStream;
begin
  if ParamCount <> 1 then
  begin
    WriteLn(StdErr, 'Usage: HelpCompile PROJECT.hhp');
    Halt(2);
  end;
  Project := TPageProject.Create;
  Output := TMemoryStream.Create;
  try
    if not FileExists(ParamStr(1)) then
    begin
      WriteLn(StdErr, 'HelpCompile: no project ', ParamStr(1));
      Halt(1);
    end;
    Project.OnError := @Report;
    Project.LoadFromHhp(ParamStr(1), False);
    if Project.OutputFileName = '' then
    begin
      WriteLn(StdErr, 'HelpCompile: the project names no compiled file');
      Halt(1);
    end;
    Project.MakeBinaryIndex := False;
    Project.WritePages(Output);
    if not ClearClockStamps(Output) then
    begin
      WriteLn(StdErr, 'HelpCompile: unexpected file layout');
      Halt(1);
    end;
    if Failed then
      Halt(1);
    Output.SaveToFile(Project.ProjectDir + Project.OutputFileName);
  finally
    Output.Free;
    Project.Free;
  end;
end.
