/*
 * Supplies the word lists of the SQL dialects as comma-separated strings without spaces, one list
 * for a pair of dialect and token kind. A request is resolved first by dialect and then by kind,
 * and a pair with no list gets an empty string. Key word lists are built at each call from a
 * shared core plus the dialect's own words, while the lists for other kinds are fixed text.
 * Nothing is cached between calls, and one word may be returned for several kinds of the same
 * dialect.
 */
#include "ui/SQLDialectWords_p.h"

namespace Tallowin {

namespace {

using D = TQeltSynSQLSyn::TSQLDialect;
using K = TQeltSynSQLSyn::TtkTokenKind;

// Reserved words most vendors share; each dialect adds its own below.
constexpr const char *CoreKeywords =
    "add,all,alter,and,any,as,asc,authorization,begin,between,by,cascade,case,check,close,column,commit,"
    "constraint,create,cross,current,cursor,declare,default,delete,desc,distinct,drop,else,end,escape,"
    "except,exec,execute,exists,fetch,for,foreign,from,full,function,grant,group,having,in,index,inner,"
    "insert,intersect,into,is,join,key,left,like,not,null,of,on,open,option,or,order,outer,primary,"
    "procedure,references,revoke,right,rollback,schema,select,set,table,then,to,transaction,trigger,"
    "union,unique,update,user,values,view,when,where,with";

// Adjacent literals are glued into one string, so each line but the last has to end with a comma:
// without the one after "count", the next line would turn it into the single word
// "countcume_dist". Words are separated by a comma alone; a blank would become part of the word.
// The list is a named constant because SQLiteFunctionWords hands it out both directly and for
// DialectWords.
constexpr const char *SQLiteFunctions =
    "abs,acos,acosh,asin,asinh,atan,atan2,atanh,avg,ceil,ceiling,changes,char,coalesce,cos,cosh,count,"
    "cume_dist,date,datetime,degrees,dense_rank,exp,first_value,floor,format,group_concat,hex,ifnull,iif,"
    "instr,json,json_array,json_array_length,json_each,json_error_position,json_extract,json_group_array,"
    "json_group_object,json_insert,json_object,json_patch,json_quote,json_remove,json_replace,json_set,"
    "json_tree,json_type,json_valid,julianday,lag,last_insert_rowid,last_value,lead,length,likelihood,"
    "likely,ln,load_extension,log,log10,log2,lower,ltrim,max,min,mod,nth_value,ntile,nullif,octet_length,"
    "percent_rank,pi,pow,power,printf,quote,radians,random,randomblob,rank,round,row_number,rtrim,sign,sin,"
    "sinh,soundex,sqlite_compileoption_get,sqlite_compileoption_used,sqlite_offset,sqlite_source_id,"
    "sqlite_version,sqrt,strftime,substr,substring,sum,tan,tanh,time,timediff,total,total_changes,trim,"
    "trunc,typeof,unhex,unicode,unixepoch,unlikely,upper,zeroblob";

// Merges the shared words with a dialect's own into one comma-separated list, core words first.
// The own list must not be empty, since the added comma would then leave an empty word at the end.
QString Join(const char *core, const char *own)
{
    // The comma put between the parts keeps the last core word, "with", apart from the dialect's
    // first one. Latin-1 conversion maps each byte to one character, which suits these plain ASCII
    // words.
    QStringList words = (QString::fromLatin1(core) + u',' + QString::fromLatin1(own)).split(u',');
    // Keeps the first occurrence of a word and the order of the rest, so a dialect may repeat a
    // core word without harm: "fetch" in the Postgres list and "by" and "is" in the Ingres list
    // each come out once. The comparison is case-sensitive, so "Fetch" would stay beside "fetch";
    // new key words should be written in lower case like the core.
    words.removeDuplicates();
    return words.join(u',');
}

} // namespace

// Gives the same list that DialectWords returns for sqlSQLite with tkFunction, so an edit to the
// constant reaches both paths.
QString SQLiteFunctionWords()
{
    return QString::fromLatin1(SQLiteFunctions);
}

// Returns the words of one kind in one dialect, or an empty string when there is no list for the
// pair; callers have to accept the empty result as a normal answer. Repeats are removed only
// inside a key word list, not between kinds, so a caller that merges several kinds must decide
// which kind wins for a shared word.
QString DialectWords(D dialect, K kind)
{
    // Every case returns on all its paths, so none falls through into the next dialect. There is
    // no default label, which lets a compiler that checks enum switches point out a dialect that
    // has no case.
    switch (dialect) {
    // This dialect has a key word list only. Functions such as avg, count and max and types such
    // as integer and varchar are therefore listed among the key words.
    case D::sqlStandard:
        if (kind == K::tkKey)
            return Join(CoreKeywords, "absolute,action,allocate,are,assertion,at,avg,bit,bit_length,both,cascaded,"
                                      "cast,catalog,char,character,char_length,coalesce,collate,collation,connect,"
                                      "connection,constraints,continue,convert,corresponding,count,current_date,"
                                      "current_time,current_timestamp,current_user,date,day,deallocate,dec,"
                                      "decimal,deferrable,deferred,describe,descriptor,diagnostics,disconnect,"
                                      "domain,double,end-exec,exception,external,extract,false,first,float,found,"
                                      "get,global,go,goto,hour,identity,immediate,indicator,initially,input,"
                                      "insensitive,int,integer,interval,isolation,language,last,leading,level,"
                                      "local,lower,match,max,min,minute,module,month,names,national,natural,"
                                      "nchar,next,no,nullif,numeric,octet_length,only,output,overlaps,pad,"
                                      "partial,position,precision,prepare,preserve,prior,privileges,public,read,"
                                      "real,relative,restrict,rows,scroll,second,section,session,session_user,"
                                      "size,smallint,some,space,sql,sqlcode,sqlerror,sqlstate,substring,sum,"
                                      "system_user,temporary,time,timestamp,timezone_hour,timezone_minute,"
                                      "trailing,translate,translation,trim,true,unknown,upper,usage,using,value,"
                                      "varchar,varying,whenever,work,write,year,zone");
        // Asking for tkFunction or tkDatatype ends here with an empty string, although such names
        // are present in the tkKey list.
        return {};
    // Two words belong to two kinds here: gen_id is both a key word and a function, and blob both
    // a key word and a data type.
    case D::sqlInterbase6:
        switch (kind) {
        case K::tkKey:
            // The word rdb$db_key contains a dollar sign, so it can match only where the sign is
            // read as part of an identifier.
            return Join(CoreKeywords, "active,after,ascending,auto,base_name,before,blob,cache,computed,conditional,"
                                      "containing,cstring,database,debug,descending,do,domain,entry_point,"
                                      "exception,exit,external,file,filter,first,generator,gen_id,if,inactive,"
                                      "input_type,length,log_buffer_size,manual,message,module_name,names,"
                                      "num_log_buffers,output_type,overflow,page,pages,page_size,parameter,"
                                      "password,plan,position,post_event,privileges,protected,raw_partitions,"
                                      "rdb$db_key,record_version,release,reserv,reserving,retain,returning_values,"
                                      "returns,role,rows_affected,segment,shadow,shared,singular,size,skip,"
                                      "snapshot,sort,starting,statistics,sub_type,suspend,variable,wait,while,"
                                      "work,write");
        case K::tkFunction:
            return QStringLiteral("avg,cast,count,gen_id,max,min,sum,upper");
        case K::tkDatatype:
            return QStringLiteral("blob,char,character,date,decimal,double,float,int,integer,numeric,precision,"
                                  "smallint,varchar");
        default:
            return {};
        }
    // Both versions share one set of lists; a word added for one of them appears for the other as
    // well.
    case D::sqlMSSQL7:
    case D::sqlMSSQL2K:
        switch (kind) {
        case K::tkKey:
            return Join(CoreKeywords, "backup,break,browse,bulk,checkpoint,clustered,compute,contains,containstable,"
                                      "continue,dbcc,deallocate,deny,disk,distributed,dummy,dump,errlvl,exit,"
                                      "file,fillfactor,freetext,freetexttable,goto,holdlock,identity,"
                                      "identity_insert,identitycol,if,kill,lineno,load,national,nocheck,"
                                      "nonclustered,off,offsets,opendatasource,openquery,openrowset,openxml,"
                                      "over,percent,plan,print,proc,public,raiserror,read,readtext,reconfigure,"
                                      "replication,restore,restrict,return,rowcount,rowguidcol,rule,save,"
                                      "setuser,shutdown,statistics,textsize,top,tran,truncate,tsequal,"
                                      "updatetext,use,waitfor,while,writetext");
        // The global variables are listed among the functions with their leading "@@", which is
        // part of the word to match. The names left and right are also core key words, so they
        // come back for tkKey too.
        case K::tkFunction:
            return QStringLiteral("@@connections,@@cpu_busy,@@error,@@identity,@@rowcount,@@spid,@@trancount,"
                                  "@@version,abs,ascii,avg,cast,ceiling,charindex,coalesce,convert,count,"
                                  "current_timestamp,current_user,datalength,dateadd,datediff,datename,datepart,"
                                  "day,db_id,db_name,floor,getdate,host_name,isnull,isnumeric,left,len,lower,"
                                  "ltrim,max,min,month,newid,nullif,object_id,object_name,patindex,power,"
                                  "replace,replicate,reverse,right,round,rtrim,space,str,stuff,substring,sum,"
                                  "suser_sname,upper,user_name,year");
        // The type cursor is also a core key word and is returned for both kinds.
        case K::tkDatatype:
            return QStringLiteral("bigint,binary,bit,char,cursor,datetime,decimal,float,image,int,money,nchar,"
                                  "ntext,numeric,nvarchar,real,smalldatetime,smallint,smallmoney,sql_variant,"
                                  "text,timestamp,tinyint,uniqueidentifier,varbinary,varchar");
        default:
            return {};
        }
    // Besides key words, functions and types, this dialect answers tkPLSQL. The word repeat is
    // both a key word and a function, and set is both a core key word and a data type.
    case D::sqlMySQL:
        switch (kind) {
        case K::tkKey:
            return Join(CoreKeywords, "accessible,analyze,asensitive,auto_increment,before,both,call,change,"
                                      "condition,continue,convert,database,databases,day_hour,day_minute,"
                                      "day_second,delayed,describe,deterministic,distinctrow,div,dual,each,"
                                      "elseif,enclosed,engine,escaped,exit,explain,false,force,fulltext,if,"
                                      "ignore,infile,inout,insensitive,interval,iterate,keys,kill,leading,"
                                      "leave,limit,lines,load,lock,loop,low_priority,modifies,natural,"
                                      "no_write_to_binlog,optimize,optionally,out,outfile,purge,range,read,"
                                      "reads,regexp,release,rename,repeat,replace,require,restrict,return,"
                                      "rlike,schemas,sensitive,separator,show,spatial,specific,sql,"
                                      "sql_calc_found_rows,ssl,starting,straight_join,terminated,trailing,true,"
                                      "undo,unlock,unsigned,usage,use,using,utc_date,while,write,xor,zerofill");
        case K::tkFunction:
            return QStringLiteral("abs,acos,adddate,addtime,aes_decrypt,aes_encrypt,ascii,asin,atan,avg,benchmark,"
                                  "bin,bit_and,bit_count,bit_length,bit_or,bit_xor,ceil,ceiling,char_length,"
                                  "coalesce,concat,concat_ws,connection_id,conv,cos,cot,count,crc32,curdate,"
                                  "curtime,date_add,date_format,date_sub,datediff,dayname,dayofmonth,dayofweek,"
                                  "dayofyear,degrees,elt,exp,field,find_in_set,floor,format,found_rows,"
                                  "from_days,from_unixtime,greatest,group_concat,hex,ifnull,inet_aton,"
                                  "inet_ntoa,instr,last_insert_id,lcase,least,length,ln,locate,log,lower,lpad,"
                                  "ltrim,max,md5,min,mod,monthname,now,nullif,oct,ord,pi,pow,power,quote,"
                                  "radians,rand,repeat,reverse,round,rpad,rtrim,sha1,sign,sin,soundex,space,"
                                  "sqrt,std,stddev,strcmp,substring_index,sum,sysdate,tan,ucase,unhex,"
                                  "unix_timestamp,upper,uuid,version,week,weekday");
        case K::tkDatatype:
            return QStringLiteral("bigint,binary,bit,blob,bool,boolean,char,date,datetime,decimal,double,enum,"
                                  "float,geometry,int,integer,json,longblob,longtext,mediumblob,mediumint,"
                                  "mediumtext,numeric,real,set,smallint,text,time,timestamp,tinyblob,tinyint,"
                                  "tinytext,varbinary,varchar,year");
        // MySQL accepts these eight words as unquoted names. Six of them, bit, date, enum, text,
        // time and timestamp, are in the data type list too; action and no are returned for this
        // kind only.
        case K::tkPLSQL:
            return QStringLiteral("action,bit,date,enum,no,text,time,timestamp");
        default:
            return {};
        }
    // The dialect with the most kinds, eight in all; tkComment, tkDefaultPackage and tkSQLPlus
    // have a list in no other dialect.
    case D::sqlOracle:
        switch (kind) {
        // These are the accepted spellings of the SQL*Plus REMARK command, which opens a comment
        // line with a word instead of a sign. They are in upper case, unlike the key words, so a
        // comparison with them has to ignore case or fold it first.
        case K::tkComment:
            return QStringLiteral("REM,REMA,REMAR,REMARK");
        // The words long, number, raw and rowid come back as data types too. sysdate is listed
        // here and not among the functions.
        case K::tkKey:
            return Join(CoreKeywords, "access,audit,cluster,comment,compress,connect,exclusive,file,identified,"
                                      "immediate,increment,initial,level,lock,long,maxextents,minus,mlslabel,"
                                      "mode,modify,noaudit,nocompress,nowait,number,offline,online,pctfree,"
                                      "prior,privileges,raw,rename,resource,row,rowid,rownum,rows,session,"
                                      "share,size,start,successful,synonym,sysdate,uid,validate,whenever");
        case K::tkFunction:
            return QStringLiteral("abs,add_months,ascii,avg,ceil,chr,concat,cos,count,decode,exp,floor,greatest,"
                                  "initcap,instr,last_day,least,length,lower,lpad,ltrim,max,min,mod,"
                                  "months_between,next_day,nvl,nvl2,power,replace,round,rpad,rtrim,sign,sin,"
                                  "soundex,sqrt,substr,sum,to_char,to_date,to_number,translate,trunc,upper");
        case K::tkDatatype:
            return QStringLiteral("bfile,binary_integer,blob,boolean,char,clob,date,decimal,float,integer,long,"
                                  "nchar,nclob,number,nvarchar2,pls_integer,raw,rowid,timestamp,varchar,"
                                  "varchar2");
        // Holds package names alone, without their members: dbms_output is a word of the list,
        // while a call such as dbms_output.put_line has to be split at the dot before its first
        // part can match.
        case K::tkDefaultPackage:
            return QStringLiteral("dbms_alert,dbms_application_info,dbms_ddl,dbms_job,dbms_lob,dbms_lock,"
                                  "dbms_output,dbms_pipe,dbms_random,dbms_session,dbms_sql,dbms_transaction,"
                                  "dbms_utility,utl_file,utl_http,utl_raw,utl_smtp");
        // Names of predefined exceptions, plus others, which is no exception itself but the word
        // of the catch-all handler.
        case K::tkException:
            return QStringLiteral("access_into_null,case_not_found,collection_is_null,cursor_already_open,"
                                  "dup_val_on_index,invalid_cursor,invalid_number,login_denied,no_data_found,"
                                  "not_logged_on,others,program_error,rowtype_mismatch,self_is_null,"
                                  "storage_error,subscript_beyond_count,subscript_outside_limit,"
                                  "sys_invalid_rowid,timeout_on_resource,too_many_rows,value_error,"
                                  "zero_divide");
        // Words of the procedural language beyond the plain SQL ones. immediate is also in the key
        // word list, and exit is also a SQL*Plus command.
        case K::tkPLSQL:
            return QStringLiteral("bulk,collect,constant,elsif,exit,forall,goto,if,immediate,loop,out,package,"
                                  "pragma,raise,record,ref,return,returning,reverse,rowtype,subtype,type,"
                                  "while");
        // Commands of the SQL*Plus client. Several double as words of other kinds: column and
        // execute are core key words, start and whenever are Oracle key words, and remark repeats
        // a tkComment word in lower case.
        case K::tkSQLPlus:
            return QStringLiteral("accept,append,break,btitle,clear,column,compute,copy,define,del,disconnect,"
                                  "edit,execute,exit,get,help,host,input,list,pause,print,prompt,quit,"
                                  "recover,remark,repfooter,repheader,run,save,show,shutdown,spool,start,"
                                  "startup,store,timing,ttitle,undefine,variable,whenever");
        default:
            return {};
        }
    // Only key words are listed for this dialect. Unlike the sqlStandard list, this one does not
    // take in common functions and types, so avg or varchar is returned for no kind.
    case D::sqlSybase:
        if (kind == K::tkKey)
            return Join(CoreKeywords, "arith_overflow,break,browse,bulk,char_convert,checkpoint,clustered,compute,"
                                      "confirm,controlrow,database,dbcc,disk,double,dummy,dump,endtran,errlvl,"
                                      "errordata,errorexit,exit,fillfactor,holdlock,identity_insert,if,kill,"
                                      "lineno,load,max_rows_per_page,mirror,mirrorexit,noholdlock,nonclustered,"
                                      "numeric_truncation,offsets,once,online,over,partition,perm,permanent,"
                                      "plan,print,proc,processexit,raiserror,read,readtext,reconfigure,replace,"
                                      "reservepagegap,return,role,rowcount,rule,save,setuser,shared,shutdown,"
                                      "statistics,stripe,syb_identity,syb_restree,syb_terminate,temp,textsize,"
                                      "tran,truncate,tsequal,unpartition,use,user_option,waitfor,while,"
                                      "writetext");
        return {};
    // The own key words repeat by and is from the core, which Join reduces to one entry each.
    case D::sqlIngres:
        switch (kind) {
        case K::tkKey:
            return Join(CoreKeywords, "abort,aggregate,array,at,before,by,call,callproc,comment,copy,define,"
                                      "direct,disable,do,elseif,enable,endif,endloop,endwhile,exclude,"
                                      "excluding,forms,if,import,include,integrity,is,message,modify,"
                                      "nonotify,notify,permit,prepare,print,raise,register,relocate,remove,"
                                      "repeat,repeated,restrict,resume,return,save,savepoint,session,system,"
                                      "system_user,temporary,until,while");
        // Conversion functions bear the names of their types, so char, date, float4, float8, money
        // and varchar are in the data type list as well. The functions int1, int2 and int4 differ
        // from the types, which are spelled integer1, integer2 and integer4.
        case K::tkFunction:
            return QStringLiteral("abs,atan,avg,char,concat,cos,count,date,date_part,date_trunc,dba,dow,exp,"
                                  "float4,float8,hex,int1,int2,int4,interval,left,length,locate,log,lowercase,"
                                  "max,min,mod,money,pad,right,shift,sin,size,sqrt,squeeze,sum,trim,"
                                  "uppercase,varchar");
        case K::tkDatatype:
            return QStringLiteral("byte,c,char,date,decimal,float,float4,float8,integer,integer1,integer2,"
                                  "integer4,long,money,smallint,text,varchar");
        default:
            return {};
        }
    // Answers four kinds, with tkException as the one beyond key words, functions and types. Here
    // too left and right are both core key words and functions.
    case D::sqlPostgres:
        switch (kind) {
        case K::tkKey:
            return Join(CoreKeywords, "analyse,analyze,array,asymmetric,both,cast,collate,current_catalog,"
                                      "current_date,current_role,current_time,current_timestamp,deferrable,do,"
                                      "false,fetch,freeze,ilike,initially,isnull,lateral,leading,limit,"
                                      "localtime,localtimestamp,natural,notnull,offset,only,overlaps,placing,"
                                      "returning,session_user,similar,some,symmetric,tablesample,trailing,"
                                      "true,using,variadic,verbose,window");
        case K::tkFunction:
            return QStringLiteral("abs,age,array_agg,avg,bit_length,btrim,cbrt,ceil,char_length,coalesce,"
                                  "concat,count,current_setting,date_part,date_trunc,decode,encode,exp,"
                                  "extract,floor,format,generate_series,greatest,initcap,json_agg,"
                                  "jsonb_build_object,least,left,length,ln,log,lower,lpad,ltrim,max,md5,min,"
                                  "mod,now,nullif,power,random,regexp_replace,repeat,replace,right,round,"
                                  "rpad,rtrim,split_part,sqrt,string_agg,strpos,substr,sum,to_char,to_date,"
                                  "to_number,to_timestamp,trunc,upper");
        case K::tkDatatype:
            return QStringLiteral("bigint,bigserial,bit,bool,boolean,box,bytea,char,character,cidr,circle,date,"
                                  "decimal,double,float4,float8,inet,int,int2,int4,int8,integer,interval,json,"
                                  "jsonb,line,lseg,macaddr,money,numeric,path,point,polygon,real,serial,"
                                  "smallint,smallserial,text,time,timestamp,timestamptz,tsquery,tsvector,"
                                  "uuid,varbit,varchar,xml");
        // Condition names as an exception handler writes them, in lower case with underscores.
        // no_data_found, too_many_rows and others are in the Oracle list too, but the two lists
        // are separate and must be edited separately.
        case K::tkException:
            return QStringLiteral("check_violation,data_exception,division_by_zero,foreign_key_violation,"
                                  "insufficient_privilege,invalid_text_representation,no_data_found,"
                                  "not_null_violation,numeric_value_out_of_range,others,"
                                  "raise_exception,restrict_violation,serialization_failure,"
                                  "string_data_right_truncation,too_many_rows,undefined_column,"
                                  "undefined_table,unique_violation");
        default:
            return {};
        }
    // cast, coalesce, extract, nullif and position are both key words and functions here, and
    // autoinc is both a key word and a data type.
    case D::sqlNexus:
        switch (kind) {
        case K::tkKey:
            return Join(CoreKeywords, "autoinc,blocksize,both,cast,coalesce,collate,encrypted,extract,false,"
                                      "fulltext,if,import,indexes,leading,limit,locale,memory,nullif,position,"
                                      "recordlock,return,returns,savepoint,start,top,trailing,true,unknown,"
                                      "using,while");
        case K::tkFunction:
            return QStringLiteral("abs,avg,cast,ceiling,char_length,coalesce,count,current_date,current_time,"
                                  "current_timestamp,current_user,exp,extract,floor,ln,lower,max,min,mod,"
                                  "nullif,octet_length,position,power,round,sqrt,substring,sum,trim,upper");
        case K::tkDatatype:
            return QStringLiteral("autoinc,bigint,blob,boolean,byte,char,clob,date,decimal,double,float,graphic,"
                                  "guid,integer,interval,money,nchar,numeric,nvarchar,real,recrev,shortint,"
                                  "smallint,time,timestamp,tinyint,varchar,word");
        default:
            return {};
        }
    // Lists exist for data types and functions only; a tkKey request gets an empty string, without
    // even the core words.
    case D::sqlSQLite:
        // SQLite's storage classes other than NULL, in upper case where the other dialects' types
        // are in lower case.
        if (kind == K::tkDatatype)
            return QStringLiteral("INTEGER,REAL,TEXT,BLOB");
        if (kind == K::tkFunction)
            return SQLiteFunctionWords();
        return {};
    }
    // Reached only when the dialect matches no case above; it also gives the function a result on
    // every path.
    return {};
}

} // namespace Tallowin
