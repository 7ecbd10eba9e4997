function MessageBox(hWnd: Integer; Text, Caption: string; Flags: Integer): Integer;
  external 'MessageBoxW@user32.dll stdcall';

begin
  MessageBox(0, 'Hello', 'Script', 0);
end.
